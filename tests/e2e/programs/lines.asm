; lines.com -- line tables as the debugger reads them: deltas in both escaped forms
; (a line delta of 255 or more or below zero, a code offset delta of 255 or more), a
; delta of exactly 254 in one byte, and a procedure without a line table, whose stops
; show the code offset.
;
;    10  PROCEDURE spread;
;    11    (a long statement);
;   400    (a line 389 below it);
;    12    (a line back above it);
;   267    (255 lines on);
;   521    (254 lines on);
;   ...
;     3  PROCEDURE quiet;          { compiled without line numbers }
;   ...
;   600  BEGIN
;   601    spread;
;   602    quiet;
;   603    EXIT(0)
;        END.

%include "rts86.inc"

        com_program

        proc QUIET, 3
          no_line_table
        begin
          statement 5
          nop
        endproc

        proc SPREAD, 10
        begin
          statement 11              ; (a long statement)
          times 300 nop
          statement 400
          statement 12
          statement 267
          statement 521
        endproc

        program LINES, 600
        begin
          statement 601             ; spread
          call_proc SPREAD
          statement 602             ; quiet
          call_proc QUIET
          statement 603             ; EXIT(0)
          svc_exit 0
        endproc

        program_end
