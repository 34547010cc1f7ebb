; Puts its own handler on the service interrupt 60h and calls it, then gives the vector
; back and calls the resident's service 43 (outside the table: it returns with AX = SI).
; Return code 60h when both answered as they should.
%include "dos.inc"
        org 100h
        mov ax, 3560h
        int 21h
        mov [old60], bx
        mov [old60 + 2], es
        mov dx, handler
        mov ax, 2560h
        int 21h
        int 60h
        cmp ax, 0BEEFh
        jne .wrong
        push ds
        lds dx, [old60]
        mov ax, 2560h
        int 21h
        pop ds
        mov si, 5678h
        mov al, 43
        int 60h
        cmp ax, 5678h
        jne .wrong
        exit 60h
.wrong:
        exit 1
handler:
        mov ax, 0BEEFh
        iret
old60:  dd 0
