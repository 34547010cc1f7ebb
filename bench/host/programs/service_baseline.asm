; The service loop's client side without the call: the same pushes, removed again.
%include "loops.inc"
%macro pushes_only 0
        push dx
        push ax
        push si
        push bx
        mov al, 7
        add sp, 8
%endmacro
        timed_loop pushes_only
