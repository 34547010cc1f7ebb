; stats.exe -- a program written with the client kit from clients/README.md alone: an
; array of LONG filled by a procedure, a DOUBLE function over it, a string passed by
; reference, and an index check that stops the program when it is given an argument
; (the command tail asks for one element more than the array has).
;
; The source program, with the line numbers that the debugger shows:
;
;   1  PROGRAM stats;
;   2
;   3  VAR scores : ARRAY [1..5] OF LONG;
;   4      n      : INTEGER;
;   5      mean   : DOUBLE;
;   6      title  : STRING[8];
;   7
;   8  PROCEDURE fill(count : INTEGER);
;   9  VAR i : INTEGER;
;  10  BEGIN
;  11    FOR i := 1 TO count DO
;  12      scores[i] := i * i * 1000
;  13  END;
;  14
;  15  FUNCTION average(count : INTEGER) : DOUBLE;
;  16  VAR i : INTEGER; sum : DOUBLE;
;  17  BEGIN
;  18    sum := 0.0;
;  19    FOR i := 1 TO count DO
;  20      sum := sum + scores[i];
;  21    average := sum / count
;  22  END;
;  23
;  24  PROCEDURE heading(VAR s : STRING);
;  25  BEGIN
;  26    WRITE(s, ': ')
;  27  END;
;  28
;  29  PROCEDURE show(x : DOUBLE);
;  30  BEGIN
;  31    WRITELN(TRUNC(x * 100.0))
;  32  END;
;  33
;  34  BEGIN
;  35    n := 5;
;  36    IF PARAMCOUNT > 0 THEN n := 6;
;  37    fill(n);
;  38    title := 'mean';
;  39    heading(title);
;  40    mean := average(n);
;  41    show(mean)
;  42  END.

%include "rts86.inc"

        exe_program 2048

        in_segment DATA
SCORES:     times 5 dd 0
N:          dw 0
MEAN:       dq 0
TITLE:      times 8 db ' '
MEAN_TEXT:  db 'mean'
COLON_TEXT: dollar_text ': '

        in_segment CODE

; PROCEDURE fill(count : INTEGER);
        proc FILL, 8
          param COUNT, 2, TYPE_INTEGER
          local I, 2, TYPE_INTEGER
        begin
          statement 11              ; FOR i := 1 TO count DO
          mov word [bp+.I], 1
.next:
          mov ax, [bp+.I]
          cmp ax, [bp+.COUNT]
          jg .done
          statement 12              ;   scores[i] := i * i * 1000
          mov si, [bp+.I]
          cmp si, 1                 ; the index check: 1 <= i <= 5
          jl .out_of_range
          cmp si, 5
          jg .out_of_range
          mov ax, si
          imul si                   ; i * i
          cwd
          push_long_result
          push_long_const 1000
          svc_long_mul              ; DX:AX = 1000 * (i * i)
          mov di, [bp+.I]
          dec di
          shl di, 2
          store_long SCORES+di
          inc word [bp+.I]
          jmp .next
.out_of_range:
          line_mark 12
          svc_err_index
.done:
        endproc

; FUNCTION average(count : INTEGER) : DOUBLE;
        function AVERAGE, 15, DOUBLE
          param COUNT, 2, TYPE_INTEGER
          local I, 2, TYPE_INTEGER
          local SUM, 8, TYPE_DOUBLE
        begin
          statement 18              ; sum := 0.0
          push_double_const 0.0
          push_double_const 0.0
          svc_double_add
          store_double bp+.SUM
          statement 19              ; FOR i := 1 TO count DO
          mov word [bp+.I], 1
.next:
          mov ax, [bp+.I]
          cmp ax, [bp+.COUNT]
          jg .done
          statement 20              ;   sum := sum + scores[i]
          mov di, [bp+.I]
          dec di
          shl di, 2
          push_long SCORES+di
          svc_long_to_double
          push_double_result        ; the right operand: scores[i]
          push_double bp+.SUM       ; the left one: sum
          svc_double_add
          store_double bp+.SUM
          inc word [bp+.I]
          jmp .next
.done:
          statement 21              ; average := sum / count
          mov ax, [bp+.COUNT]
          cwd
          push_long_result
          svc_long_to_double
          push_double_result        ; the divisor: count
          push_double bp+.SUM       ; the dividend: sum
          svc_double_div            ; AX DX CX BX = the result
        endproc

; PROCEDURE heading(VAR s : STRING);
        proc HEADING, 24
          ref_string S
        begin
          statement 26              ; WRITE(s, ': ')
          take_string_ref S, es, di, cx
.put:
          mov dl, [es:di]
          mov ah, 02h
          int 21h
          inc di
          loop .put
          print_text COLON_TEXT
        endproc

; PROCEDURE show(x : DOUBLE);
        proc SHOW, 29
          param X, 8, TYPE_DOUBLE
        begin
          statement 31              ; WRITELN(TRUNC(x * 100.0))
          push_double_const 100.0
          push_double bp+.X
          svc_double_mul
          push_double_result
          svc_double_to_long
          call print_long
          call print_newline
        endproc

        print_routines

        program STATS, 34, DATA
          seg_var SCORES, DATA, SCORES, TYPE_INTEGER, 20, CLASS_ARRAY
          seg_var N, DATA, N, TYPE_INTEGER, 2
          seg_var MEAN, DATA, MEAN, TYPE_DOUBLE, 8
          seg_var TITLE, DATA, TITLE, TYPE_STRING, 8
        begin
          statement 35              ; n := 5
          mov word [N], 5
          statement 36              ; IF PARAMCOUNT > 0 THEN n := 6
          load_psp es
          cmp byte [es:80h], 0      ; the command tail's length
          push ds
          pop es
          je .filled
          mov word [N], 6
.filled:
          statement 37              ; fill(n)
          push word [N]
          call_proc FILL
          statement 38              ; title := 'mean'
          str_assign MEAN_TEXT, 4, TITLE, 8
          statement 39              ; heading(title)
          push_string_ref DATA, TITLE, 8
          call_proc HEADING
          statement 40              ; mean := average(n)
          push word [N]
          call_proc AVERAGE
          store_double MEAN
          statement 41              ; show(mean)
          push_double MEAN
          call_proc SHOW
        endproc

        program_end
