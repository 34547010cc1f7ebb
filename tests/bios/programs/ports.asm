; Reads the ports a program polls and ends with a bit for each that answered as on a PC:
;   1  a port with nothing on it reads FFh
;   2  timer channel 0, latched twice, counts down
;   4  with the timer's interrupt masked at the PIC the tick count stands still
;   8  unmasked, it moves again
        org 100h
        xor ax, ax
        mov es, ax
        xor bl, bl
        mov dx, 0300h
        in al, dx
        cmp al, 0FFh
        jne .timer
        or bl, 1
.timer: call latch
        mov si, ax
        call latch
        cmp ax, si
        jae .mask
        or bl, 2
.mask:  sti
        mov al, 01h
        out 21h, al
        mov di, [es:046Ch]
        call spin
        cmp di, [es:046Ch]
        jne .unmask
        or bl, 4
.unmask:
        xor al, al
        out 21h, al
        call spin
        cmp di, [es:046Ch]
        je .done
        or bl, 8
.done:  mov al, bl
        mov ah, 4Ch
        int 21h

latch:  xor al, al              ; latch channel 0
        out 43h, al
        in al, 40h
        mov ah, al
        in al, 40h
        xchg al, ah
        ret

spin:   mov dx, 4               ; about 4 x 65536 LOOPs: several ticks
.outer: xor cx, cx
.inner: loop .inner
        dec dx
        jnz .outer
        ret
