; A compiled program in miniature, laid with the client kit: the statement debugger
; stops before its first statement; after that it runs to its exit with status 5.
%include "rts86.inc"
        exe_program 1024

        in_segment DATA
TOTAL:  dw 0

        in_segment CODE
        program MAIN, 3, DATA
          seg_var TOTAL, DATA, TOTAL, TYPE_INTEGER, 2
        begin
          statement 4
          mov word [TOTAL], 2
          statement 5
          add word [TOTAL], 3
          statement 6
          svc_exit [TOTAL]
        endproc
        program_end
