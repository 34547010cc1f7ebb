; Divides by zero; the default interrupt 0 handler ends it.
%include "dos.inc"
        org 100h
        mov ax, 1
        xor dx, dx
        xor bx, bx
        div bx
        exit 0
