; bad-anchor.com -- statements raised with BX pointing at no procedure record, as in a
; program that forgot to put its anchor back: the debugger shows what it finds there,
; and rts86 says once on stderr that it is no record.
;
;   1  PROGRAM badbx;
;   2  BEGIN
;   3    (loses BX);
;   4    (stops with BX lost);
;   5    (stops with BX lost, puts it back);
;   6    EXIT(0)
;   7  END.

%include "rts86.inc"

        com_program

        program BADBX, 1
        begin
          statement 3
          mov bx, 0                 ; the anchor is lost
          statement 4
          statement 5
          restore_anchor
          statement 6
          svc_exit 0
        endproc

        program_end
