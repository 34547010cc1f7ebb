; steps.com -- stepping, run mode, continue, the walk through the callers, the break
; service and the quit keys.
;
;   1  PROGRAM steps;
;   2  VAR i : INTEGER;
;   3
;   4  PROCEDURE down(n : INTEGER);
;   5  BEGIN
;   6    IF n > 0 THEN
;   7      down(n - 1)
;   8  END;
;   9
;  10  PROCEDURE other;
;  11  BEGIN
;  12    i := i + 1             { through SVC_STATEMENT }
;  13  END;
;  14
;  15  BEGIN
;  16    i := 0;
;  17    down(3);
;  18    other;
;  19    WHILE i < 250 DO
;  20      i := i + 1;
;  21    BREAK;
;  22    other;
;  23    EXIT(7)
;  24  END.

%include "rts86.inc"

        com_program

I_VALUE:    dw 0

; PROCEDURE down(n : INTEGER);
        proc DOWN, 4
          param N, 2, TYPE_INTEGER
        begin
          statement 6               ; IF n > 0 THEN
          cmp word [bp+.N], 0
          jle .done
          statement 7               ; down(n - 1)
          mov ax, [bp+.N]
          dec ax
          push ax
          call_proc DOWN
.done:
        endproc

; PROCEDURE other;
        proc OTHER, 10
        begin
          statement_svc 12          ; i := i + 1
          inc word [I_VALUE]
        endproc

        program STEPS, 15
          code_var I, I_VALUE, TYPE_INTEGER, 2
        begin
          statement 16              ; i := 0
          mov word [I_VALUE], 0
          statement 17              ; down(3)
          mov ax, 3
          push ax
          call_proc DOWN
          statement 18              ; other
          call_proc OTHER
.while:
          statement 19              ; WHILE i < 250 DO
          cmp word [I_VALUE], 250
          jge .done
          statement 20              ;   i := i + 1
          inc word [I_VALUE]
          jmp .while
.done:
          statement 21              ; BREAK
          svc_break
          statement 22              ; other
          call_proc OTHER
          statement 23              ; EXIT(7)
          svc_exit 7
        endproc

        program_end
