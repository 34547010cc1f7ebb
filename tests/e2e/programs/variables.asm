; variables.exe -- the variable display: a procedure with 30 variables (paging, every
; type code, hidden and unlisted entries), one with every kind of entry (frame, code
; segment, two segment table entries, references, lengths taken from a reference),
; and the walk to the caller's variables.
;
;   1  PROGRAM vars;
;   2  VAR gi : INTEGER;  gs : STRING[6];  gd : DOUBLE;     { segment DATA }
;   3      hi : INTEGER;                                   { segment DATA2 }
;  ...
;  20  PROCEDURE many;
;  21  VAR (thirty of them);
;  22  BEGIN
;  23    (each gets its value);
;  24    look
;  25  END;
;  ...
;  30  PROCEDURE kinds(VAR rs : STRING; VAR ri : INTEGER; VAR rd : DOUBLE);
;  31  CONST c1 = 77;
;  32  VAR f1 : INTEGER;  f8 : ARRAY [1..4] OF INTEGER;
;  33  BEGIN
;  34    f1 := 7;  f8 := (1, 2, 3, 4);
;  35    look
;  36  END;
;  ...
;  40  BEGIN
;  41    many;
;  42    kinds(gs, gi, gd);
;  43    EXIT(0)
;  44  END.

%include "rts86.inc"

        exe_program 2048

        in_segment DATA
G_INT:       dw 1234
G_STR:       db 'global'
G_DBL:       dq 0.25

        in_segment DATA2
H_INT:       dw -2

        in_segment CODE

; set_word ADDR, VALUE / set_words ADDR, V0, V1, ...: words at ADDR, lowest first.
%macro set_words 2-*
  %define %%at %1
  %assign %%i 0
  %rep %0 - 1
    mov word [%%at+%%i], (%2) & 0FFFFh
    %assign %%i %%i + 2
    %rotate 1
  %endrep
%endmacro
; set_text ADDR, TEXT: the bytes of TEXT at ADDR.
%macro set_text 2
  %strlen %%n %2
  %assign %%i 1
  %rep %%n
    %substr %%c %2 %%i
    mov byte [%1+%%i-1], %%c
    %assign %%i %%i + 1
  %endrep
%endmacro

; PROCEDURE many;
        proc MANY, 20
          local I1, 2, TYPE_INTEGER
          local I2, 2, TYPE_INTEGER
          local I3, 2, TYPE_INTEGER
          local I4, 2, TYPE_INTEGER
          local L1, 4, TYPE_INTEGER
          local L2, 4, TYPE_INTEGER
          local L3, 4, TYPE_INTEGER
          local R1, 4, TYPE_REAL
          local R2, 4, TYPE_REAL
          local R3, 4, TYPE_REAL
          local R4, 4, TYPE_REAL
          local R5, 4, TYPE_REAL
          local D1, 8, TYPE_DOUBLE
          local D2, 8, TYPE_DOUBLE
          local D3, 8, TYPE_DOUBLE
          local D4, 8, TYPE_DOUBLE
          local D5, 8, TYPE_DOUBLE
          local D6, 8, TYPE_DOUBLE
          local D7, 8, TYPE_DOUBLE
          local D8, 8, TYPE_DOUBLE
          local S1, 5, TYPE_STRING
          local S2, 5, TYPE_STRING
          local S3, 70, TYPE_STRING
          local B1, 1, TYPE_INTEGER
          local B2, 1, TYPE_RAW
          local T1, 6, TYPE_RAW
          local AR, 8, TYPE_RAW, CLASS_ARRAY
          local HX, 2, TYPE_INTEGER, CLASS_HIDDEN
          var NG, .I1, -1, TYPE_INTEGER, 2
          local L4, 8, TYPE_INTEGER
        begin
          statement 23              ; (each gets its value)
          set_words bp+.I1, -1
          set_words bp+.I2, 32767
          set_words bp+.I3, -32768
          set_words bp+.I4, 0
          set_words bp+.L1, 0, 8000h
          set_words bp+.L2, 0FFFFh, 7FFFh
          set_words bp+.L3, 86A0h, 0001h
          set_words bp+.R1, 0, 3FC0h                    ; 1.5
          set_words bp+.R2, 0CCCDh, 3DCCh               ; 0.1
          set_words bp+.R3, 0, 7F80h                    ; 2^128
          set_words bp+.R4, 0, 0040h                    ; a subnormal
          set_words bp+.R5, 0, 8000h                    ; -0
          set_words bp+.D1, 0, 0, 0, 3FF8h              ; 1.5
          set_words bp+.D2, 0, 0E800h, 4876h, 4237h     ; 1e11
          set_words bp+.D3, 0, 0, 0, 7FF0h              ; an all-ones exponent
          set_words bp+.D4, 0, 0, 0, 0FFF0h
          set_words bp+.D5, __float64__(-2.5e-5), __float64__(-2.5e-5) >> 16, __float64__(-2.5e-5) >> 32, __float64__(-2.5e-5) >> 48
          set_words bp+.D6, __float64__(123456789012.0), __float64__(123456789012.0) >> 16, __float64__(123456789012.0) >> 32, __float64__(123456789012.0) >> 48
          set_words bp+.D7, __float64__(0.6666666666666666), __float64__(0.6666666666666666) >> 16, __float64__(0.6666666666666666) >> 32, __float64__(0.6666666666666666) >> 48
          set_words bp+.D8, __float64__(1.0e-300), __float64__(1.0e-300) >> 16, __float64__(1.0e-300) >> 32, __float64__(1.0e-300) >> 48
          set_text bp+.S1, 'Hello'
          set_text bp+.S2, 'a$bcd'
          set_text bp+.S3, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-*/<>=.'
          mov byte [bp+.B1], 80h
          mov byte [bp+.B2], 7Fh
          set_words bp+.T1, 1, 2, 3
          set_words bp+.AR, 1, 2, 3, 4
          set_words bp+.HX, 99
          set_words bp+.L4, 5, 0, 1, 0
          statement 24              ; look
          nop
        endproc

C1_VALUE:   dw 77

; PROCEDURE kinds(VAR rs : STRING; VAR ri : INTEGER; VAR rd : DOUBLE);
        proc KINDS, 30
          ref_param RS, TYPE_STRING
          ref_param RI, TYPE_INTEGER
          local F1, 2, TYPE_INTEGER
          var Z0, .F1, KIND_FRAME, TYPE_INTEGER, 0
          ref_param RD, TYPE_DOUBLE, 8
          code_var C1, C1_VALUE, TYPE_INTEGER, 2
          seg_var G1, DATA, G_INT, TYPE_INTEGER, 2
          seg_var H1, DATA2, H_INT, TYPE_INTEGER, 2
          local F8, 8, TYPE_RAW, CLASS_ARRAY
          var Z1, .F8, KIND_FRAME, TYPE_RAW, 0
        begin
          statement 34              ; f1 := 7;  f8 := (1, 2, 3, 4)
          set_words bp+.F1, 7
          set_words bp+.F8, 1, 2, 3, 4
          statement 35              ; look
          nop
        endproc

        program VARS, 40, DATA
          seg_var GI, DATA, G_INT, TYPE_INTEGER, 2
          seg_var GS, DATA, G_STR, TYPE_STRING, 6
          seg_var GD, DATA, G_DBL, TYPE_DOUBLE, 8
          seg_var HI, DATA2, H_INT, TYPE_INTEGER, 2
        begin
          statement 41              ; many
          call_proc MANY
          statement 42              ; kinds(gs, gi, gd)
          push ds
          mov ax, G_STR
          push ax                   ; a far pointer to gs's text
          mov si, sp
          push_reference G_DBL, DATA, 8
          push_reference G_INT, DATA, 2
          push_reference si, ss, 6
          call_proc KINDS
          add sp, 4
          statement 43              ; EXIT(0)
          svc_exit 0
        endproc

        program_end
