; Counts the BIOS's ticks (0040:006Ch) over the same stretch of work twice: at the
; timer's normal rate, then with channel 0 programmed to twice that rate (a divisor of
; 8000h). Ends with the second count less the first: as many ticks as the first.
        org 100h
        xor ax, ax
        mov es, ax
        call measure
        mov [normal], ax
        mov al, 36h             ; channel 0, low then high byte, mode 3
        out 43h, al
        xor al, al
        out 40h, al
        mov al, 80h
        out 40h, al
        call measure
        push ax
        mov al, 36h             ; back to 65536
        out 43h, al
        xor al, al
        out 40h, al
        out 40h, al
        pop ax
        sub ax, [normal]
        mov ah, 4Ch
        int 21h

; AX: the ticks that 8 x 65536 LOOPs take.
measure:
        sti
        mov bx, [es:046Ch]
        mov dx, 8
.outer: xor cx, cx
.inner: loop .inner
        dec dx
        jnz .outer
        mov ax, [es:046Ch]
        sub ax, bx
        ret

normal: dw 0
