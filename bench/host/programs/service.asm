; The loop with a LONG multiplication through the resident (service 7) in every turn:
; two LONGs pushed, the service pops them.
%include "loops.inc"
%macro long_multiply 0
        push dx
        push ax
        push si
        push bx
        mov al, 7
        int 60h
%endmacro
        timed_loop long_multiply
