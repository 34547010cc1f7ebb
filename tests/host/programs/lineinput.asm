; Reads a line with function 0Ah (room for 7 characters and the CR), writes it back
; in angle brackets and ends with the count of characters as its return code.
%include "dos.inc"
        org 100h
        mov dx, buffer
        dos 0Ah
        putc '<'
        mov bx, 1
        xor ch, ch
        mov cl, [buffer + 1]
        mov dx, buffer + 2
        dos 40h
        putc '>'
        mov bx, buffer + 2
        add bl, [buffer + 1]
        cmp byte [bx], 13               ; the CR after the text
        jne .wrong
        mov al, [buffer + 1]
        mov ah, 4Ch
        int 21h
.wrong:
        exit 0FFh
buffer: db 8, 0
        times 8 db '.'
