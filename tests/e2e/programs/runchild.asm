; What runchild.c does, for a build without a DOS C compiler: runs the program its
; tail's first word names with the tail " from C" and prints "ended: xxxx" (4Dh), or
; "not run: error N" for an error below ten; its return code is the child's.
        cpu 186
        org 100h
        mov bx, 1000h                   ; keep 64 KiB, leave the rest to the child
        mov ah, 4Ah
        int 21h
        mov si, 81h
        mov di, child
.blank: lodsb
        cmp al, ' '
        je .blank
.name:  cmp al, ' '
        jbe .named
        stosb
        lodsb
        jmp .name
.named: mov byte [di], 0
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov dx, child
        mov bx, block
        mov ax, 4B00h
        int 21h
        jnc .ran
        add al, '0'
        mov [error_digit], al
        mov dx, not_run
        mov ah, 09h
        int 21h
        mov ax, 4C01h
        int 21h
.ran:   mov ah, 4Dh
        int 21h
        push ax
        mov bx, ax
        mov dx, ended
        mov ah, 09h
        int 21h
        mov cx, 4
.digit: rol bx, 4
        mov dl, bl
        and dl, 0Fh
        add dl, '0'
        cmp dl, '9'
        jbe .put
        add dl, 'a' - '9' - 1
.put:   mov ah, 02h
        int 21h
        loop .digit
        mov dx, line_end
        mov ah, 09h
        int 21h
        pop ax
        mov ah, 4Ch
        int 21h

ended:       db 'ended: $'
not_run:     db 'not run: error '
error_digit: db '0'
line_end:    db 13, 10, '$'
tail:        db 7, ' from C', 13
fcb:         db 0, '           ', 0, 0, 0, 0
block:       dw 0, tail, 0, fcb, 0, fcb, 0
child:       times 80 db 0
