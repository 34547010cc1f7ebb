; The loop alone.
%include "loops.inc"
%macro nothing 0
%endmacro
        timed_loop nothing
