; What child.c prints, for a build without a DOS C compiler: "child:" and the
; command tail; return code 7.
        org 100h
        mov dx, label
        mov ah, 09h
        int 21h
        mov bx, 1
        xor ch, ch
        mov cl, [80h]
        mov dx, 81h
        mov ah, 40h
        int 21h
        mov dx, line_end
        mov ah, 09h
        int 21h
        mov ax, 4C07h
        int 21h
label:    db 'child:$'
line_end: db 13, 10, '$'
