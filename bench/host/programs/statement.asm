; The loop with a statement interrupt in every turn, as compiled code has one before
; every statement.
%include "loops.inc"
%macro statement 0
        int 61h
%endmacro
        timed_loop statement
