; Divides a LONG by zero through the resident (service 10). The processor's divide error
; reaches its own interrupt 0 handler with the return address of the service call;
; return code 0Dh when it is the instruction after the INT 60h.
%include "dos.inc"
        org 100h
        mov dx, on_divide_error
        mov ax, 2500h
        int 21h
        xor ax, ax
        push ax                         ; the divisor, 0
        push ax
        push ax                         ; the dividend, 1
        inc ax
        push ax
        mov al, 10
        int 60h
after_call:
        exit 1
on_divide_error:
        pop ax                          ; the return offset
        cmp ax, after_call
        jne .wrong
        exit 0Dh
.wrong:
        exit 2
