; Puts its own interrupt 21h handler in front of DOS's: function FEh is its own (AX =
; 1234h), every other function goes on to DOS with PUSHF and a far call. Ends through
; its handler with return code 21h when its own function answered.
%include "dos.inc"
        org 100h
        mov ax, 3521h
        int 21h
        mov [old21], bx
        mov [old21 + 2], es
        mov dx, handler
        mov ax, 2521h
        int 21h
        mov ah, 0FEh
        int 21h
        cmp ax, 1234h
        jne .wrong
        print through
        exit 21h
.wrong:
        exit 1
handler:
        cmp ah, 0FEh
        je .mine
        pushf
        call far [cs:old21]
        iret
.mine:
        mov ax, 1234h
        iret
old21:   dd 0
through: db 'through DOS$'
