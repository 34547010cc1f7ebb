; faults.exe -- one run-time error, chosen when the program is assembled (FAULT):
;
;   STACK      Stackoverflow at a procedure entry (endless recursion)
;   ALLOC      Stackoverflow of a string temporary that does not fit
;   INDEX      Arrayindex
;   SUBSTRING  Substring
;   PARAMS     Parameter # (a call with two arguments of a procedure with one)
;   REAL       REAL overflow of a product
;   REAL_DIV   REAL overflow of a division by zero
;   DOUBLE     DOUBLE overflow of a division by zero
;
;   1  PROGRAM faults;
;   2  VAR depth : INTEGER;
;   3
;   4  PROCEDURE deep(n : INTEGER);
;   5  VAR pad : STRING[100];      { the compiler's own: not listed }
;   6  BEGIN
;   7    depth := n;
;   8    deep(n + 1)
;   9  END;
;  10
;  11  PROCEDURE one(a : INTEGER);
;  12  BEGIN
;  13    depth := a
;  14  END;
;  15
;  16  BEGIN
;  17    depth := 0;
;  18    (the fault);
;  19    EXIT(0)
;  20  END.

%include "rts86.inc"


        exe_program 2048

        in_segment DATA
DEPTH:      dw 0

        in_segment CODE

; PROCEDURE deep(n : INTEGER);
        proc DEEP, 4
          param N, 2, TYPE_INTEGER
          local PAD, 100, TYPE_STRING, CLASS_HIDDEN
          enter_check
        begin
          statement 7               ; depth := n
          mov ax, [bp+.N]
          mov [DEPTH], ax
          statement 8               ; deep(n + 1)
          inc ax
          push ax
          call_proc DEEP, 1
        endproc

; PROCEDURE one(a : INTEGER);
        proc ONE, 11
          param A, 2, TYPE_INTEGER
          enter_check
        begin
          statement 13              ; depth := a
          mov ax, [bp+.A]
          mov [DEPTH], ax
        endproc

        program FAULTS, 16, DATA
          seg_var DEPTH, DATA, DEPTH, TYPE_INTEGER, 2
        begin
          statement 17              ; depth := 0
          mov word [DEPTH], 0
          statement 18              ; (the fault)
%ifidn FAULT, STACK
          mov ax, 1
          push ax
          call_proc DEEP, 1
%elifidn FAULT, ALLOC
          str_alloc 7F00h
%elifidn FAULT, INDEX
          svc_err_index
%elifidn FAULT, SUBSTRING
          svc_err_substring
%elifidn FAULT, PARAMS
          mov ax, 1
          push ax
          push ax
          call_proc ONE, 2
%elifidn FAULT, REAL
          push_long_const 5F800000h   ; 2^64 * 2^64
          push_long_const 5F800000h
          svc_real_mul
%elifidn FAULT, REAL_DIV
          push_long_const 0           ; 1.0 / 0
          push_real_const 1.0
          svc_real_div
%elifidn FAULT, DOUBLE
          push_double_const 0.0       ; 1.0 / 0.0
          push_double_const 1.0
          svc_double_div
          restore_anchor              ; not reached: the division stops
%else
  %error "FAULT is one of STACK ALLOC INDEX SUBSTRING PARAMS REAL REAL_DIV DOUBLE"
%endif
          statement 19              ; EXIT(0)
          svc_exit 0
        endproc

        program_end
