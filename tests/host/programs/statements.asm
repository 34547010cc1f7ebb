; Raises the statement interrupt ten times, with BX as a procedure's record anchor, and
; ends with return code 0 when the registers came back unchanged.
%include "dos.inc"
        org 100h
        mov cx, 10
        mov bx, 4321h
        mov bp, 8765h
        mov dx, 0DDDDh
.statement:
        int 61h
        loop .statement
        cmp bx, 4321h
        jne .wrong
        cmp bp, 8765h
        jne .wrong
        cmp dx, 0DDDDh
        jne .wrong
        exit 0
.wrong:
        exit 1
