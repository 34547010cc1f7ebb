; error-demo.exe -- a program that ends in a run-time error: an array index out of
; range. The module prints the error banner and stops in the debugger, where the
; program can be looked at and quit, but not resumed.
;
; The source program, with the line numbers that the debugger shows:
;
;   1  PROGRAM errdemo;
;   2
;   3  VAR table : ARRAY [1..5] OF INTEGER;
;   4      k     : INTEGER;
;   5
;   6  PROCEDURE fill(n : INTEGER);
;   7  VAR j : INTEGER;
;   8  BEGIN
;   9    FOR j := 1 TO n DO
;  10      table[j] := j * j
;  11  END;
;  12
;  13  BEGIN
;  14    k := 6;
;  15    fill(k)
;  16  END.

%include "rts86.inc"

        exe_program 2048

        in_segment DATA
TABLE:      times 5 dw 0
K:          dw 0

        in_segment CODE

; PROCEDURE fill(n : INTEGER);
        proc FILL, 6
          param N, 2, TYPE_INTEGER
          local J, 2, TYPE_INTEGER
        begin
          statement 9               ; FOR j := 1 TO n DO
          mov word [bp+.J], 1
.next:
          mov ax, [bp+.J]
          cmp ax, [bp+.N]
          jg .done
          statement 10              ;   table[j] := j * j
          mov si, [bp+.J]
          cmp si, 1                 ; the index check: 1 <= j <= 5
          jl .out_of_range
          cmp si, 5
          jg .out_of_range
          mov ax, si
          imul si
          shl si, 1
          mov [TABLE-2+si], ax
          inc word [bp+.J]
          jmp .next
.out_of_range:
          svc_err_index
.done:
        endproc

        program ERRDEMO, 13, DATA
          seg_var TABLE, DATA, TABLE, TYPE_RAW, 10, CLASS_ARRAY
          seg_var K, DATA, K, TYPE_INTEGER, 2
        begin
          statement 14              ; k := 6
          mov word [K], 6
          statement 15              ; fill(k)
          push word [K]
          call_proc FILL
          statement 16              ; END.
          svc_exit 0
        endproc

        program_end
