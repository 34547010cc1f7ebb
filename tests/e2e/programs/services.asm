; services.exe -- every service family through the real machine: string temporaries,
; fixed-length strings, LONG, REAL and DOUBLE arithmetic, comparisons, conversions and
; the numeric library's overflow report. Each case prints one line: its label, then
; the result (hexadecimal, high word first; a comparison as below, equal or above;
; a string between brackets). A "!" after a result says the stack pointer did not
; come back as the service's calling convention promises.
;
;   1  PROGRAM services;
;   2  BEGIN
;   3    (the string cases);
;   4    (the LONG cases);
;   5    (the REAL cases);
;   6    (the DOUBLE cases);
;   7    (the conversions);
;   8    EXIT(0)
;   9  END.

%include "rts86.inc"

        exe_program 4096

        in_segment DATA
TARGET:     times 16 db '.'
SAVED_SP:   dw 0
MARK:       dw 0

        in_segment CODE

; say TEXT: prints TEXT.
%macro say 1
  in_segment DATA
%%text: db %1, '$'
  in_segment CODE
  print_text %%text
%endmacro
%macro newline 0
  call print_newline
%endmacro
; hex32: prints DX:AX.
%macro hex32 0
  push ax
  mov ax, dx
  call print_hex
  pop ax
  call print_hex
%endmacro
; hex64: prints the DOUBLE in AX, DX, CX, BX, sign word first; restores BX.
%macro hex64 0
  push ax
  mov ax, bx
  call print_hex
  mov ax, cx
  call print_hex
  mov ax, dx
  call print_hex
  pop ax
  call print_hex
  restore_anchor
%endmacro
; The stack pointer before a case, and the check after it.
%macro sp_mark 0
  mov [SAVED_SP], sp
%endmacro
%macro sp_check 0
  cmp sp, [SAVED_SP]
  je %%fine
  mov sp, [SAVED_SP]
  print_char '!'
%%fine:
%endmacro
; flags_sp_check: the same, keeping the flags of a comparison.
%macro flags_sp_check 0
  mov [MARK], sp
  pushf
  mov ax, [MARK]
  cmp ax, [SAVED_SP]
  je %%fine
  print_char '!'
%%fine:
  popf
%endmacro
; relation: prints the unsigned order that the flags hold.
%macro relation 0
  jb %%below
  je %%equal
  say 'above'
  jmp %%done
%%below:
  say 'below'
  jmp %%done
%%equal:
  say 'equal'
%%done:
%endmacro
; push_bits64 VALUE: a 64-bit pattern, high word first.
%macro push_bits64 1
  push_long_const ((%1) >> 32) & 0FFFFFFFFh
  push_long_const (%1) & 0FFFFFFFFh
%endmacro
%define F64(x) __float64__(x)
%define F32(x) __float32__(x)

; --- LONG --------------------------------------------------------------------------------
; long_mul LABEL, ID, A, B: A pushed first, B last.
%macro long_mul 4
  say %1
  sp_mark
  push_long_const %3
  push_long_const %4
  svc %2
  restore_anchor
  sp_check
  hex32
  newline
%endmacro
; long_div LABEL, DIVIDEND, DIVISOR: the quotient and, after "r", the remainder word.
%macro long_div 3
  say %1
  sp_mark
  push_long_const %3
  push_long_const %2
  svc SVC_LONG_DIV
  mov [MARK], bx
  restore_anchor
  sp_check
  hex32
  say ' r '
  mov ax, [MARK]
  call print_hex
  newline
%endmacro

; --- REAL --------------------------------------------------------------------------------
; real2 LABEL, ID, LEFT, RIGHT (bit patterns): DX:AX = LEFT op RIGHT.
%macro real2 4
  say %1
  sp_mark
  push_long_const %4
  push_long_const %3
  svc %2
  sp_check
  hex32
  newline
%endmacro
%macro real_cmp 3
  say %1
  sp_mark
  push_long_const %3
  push_long_const %2
  svc SVC_REAL_CMP
  flags_sp_check
  relation
  newline
%endmacro
%macro real_neg 2
  say %1
  sp_mark
  push_long_const %2
  svc SVC_REAL_NEG
  sp_check
  hex32
  newline
%endmacro

; --- DOUBLE ------------------------------------------------------------------------------
; double2 LABEL, ID, LEFT, RIGHT (64-bit patterns).
%macro double2 4
  say %1
  sp_mark
  push_bits64 %4
  push_bits64 %3
  restore_anchor
  svc %2
  sp_check
  hex64
  newline
%endmacro
%macro double_cmp 3
  say %1
  sp_mark
  push_bits64 %3
  push_bits64 %2
  svc SVC_DOUBLE_CMP
  flags_sp_check
  relation
  newline
%endmacro
%macro double_neg 2
  say %1
  sp_mark
  push_bits64 %2
  svc SVC_DOUBLE_NEG
  sp_check
  hex64
  newline
%endmacro

; --- Conversions ---------------------------------------------------------------------------
; to32 LABEL, ID, WORDS, VALUE: a one-operand service with a 32-bit result in DX:AX.
%macro to32 4
  say %1
  sp_mark
  %if %3 == 4
  push_bits64 %4
  %else
  push_long_const %4
  %endif
  svc %2
  sp_check
  hex32
  newline
%endmacro
; to64 LABEL, ID, VALUE: from a 32-bit operand to a DOUBLE.
%macro to64 3
  say %1
  sp_mark
  push_long_const %3
  svc %2
  sp_check
  hex64
  newline
%endmacro

; --- Strings -----------------------------------------------------------------------------
; show_target N: prints the first N bytes of TARGET between brackets.
%macro show_target 1
  print_char '['
  mov si, TARGET
  mov cx, %1
%%put:
  mov dl, [si]
  mov ah, 02h
  int 21h
  inc si
  loop %%put
  print_char ']'
%endmacro
; clear_target: TARGET full of dots again.
%macro clear_target 0
  push ds
  pop es
  mov di, TARGET
  mov cx, 16
  mov al, '.'
  rep stosb
%endmacro
; assign LABEL, SOURCE, TARGET_LENGTH: also shows how far SI and DI moved.
%macro assign 3
  say %1
  clear_target
  in_segment DATA
%%source: db %2
%%end:
  in_segment CODE
  mov si, %%source
  mov cx, %%end - %%source
  mov di, TARGET
  mov dx, %3
  svc SVC_STR_ASSIGN
  push di
  push si
  push cx
  show_target %3 + 1
  say ' si+'
  pop cx
  pop ax
  sub ax, %%source
  call print_hex
  say ' di+'
  pop ax
  sub ax, TARGET
  call print_hex
  say ' cx='
  mov ax, cx
  call print_hex
  newline
%endmacro
; compare LABEL, {A bytes}, {B bytes}: A in DS, B through ES.
%macro compare 3
  say %1
  in_segment DATA
%%a: db %2
%%a_end:
%%b: db %3
%%b_end:
  in_segment CODE
  push ds
  pop es
  str_compare %%a, %%a_end - %%a, %%b, %%b_end - %%b
  relation
  newline
%endmacro
; compare_empty LABEL, {B bytes} / compare_both_empty LABEL: an empty first operand.
%macro compare_empty 2
  say %1
  in_segment DATA
%%b: db %2
%%b_end:
  in_segment CODE
  push ds
  pop es
  str_compare TARGET, 0, %%b, %%b_end - %%b
  relation
  newline
%endmacro
; concat LABEL, {A}, {B}, TARGET_LENGTH (an empty A is written as 0 bytes: {}).
%macro concat 4
  say %1
  clear_target
  in_segment DATA
%%a: db %2
%%a_end:
%%b: db %3
%%b_end:
  in_segment CODE
  sp_mark
  str_concat %%a, %%a_end - %%a, ds, %%b, %%b_end - %%b, TARGET, %4
  sp_check
  show_target %4 + 1
  newline
%endmacro
%macro concat_empty_first 3
  say %1
  clear_target
  in_segment DATA
%%b: db %2
%%b_end:
  in_segment CODE
  sp_mark
  str_concat TARGET, 0, ds, %%b, %%b_end - %%b, TARGET, %3
  sp_check
  show_target %3 + 1
  newline
%endmacro

        program SERVICES, 2, DATA
        begin
          statement 3               ; (the string cases)
          ; Temporaries: lengths 3, 10, 5 and 1, then positions from the newest.
          say 'alloc 5: '
          mov [SAVED_SP], sp
          str_alloc 5
          mov cx, ax
          mov ax, [SAVED_SP]
          sub ax, sp
          call print_hex            ; how far SP went down
          say ' ax='
          mov ax, cx
          call print_hex
          say ' word='
          mov si, sp
          mov ax, [ss:si]
          call print_hex            ; the length word of the block
          mov sp, [SAVED_SP]
          newline
          say 'locate: '
          mov [SAVED_SP], sp
          str_alloc 3
          str_alloc 10
          str_alloc 5
          str_alloc 1
          mov [MARK], sp
%assign __p 0
%rep 4
          str_locate __p
          sub ax, [MARK]
          call print_hex
          print_char ' '
  %assign __p __p + 1
%endrep
          str_locate -1
          sub ax, [MARK]
          call print_hex
          cmp sp, [MARK]
          je .located
          print_char '!'
.located:
          say ' free: '
          str_free
          call print_hex            ; the even-rounded length
          print_char ' '
          mov ax, si
          sub ax, [MARK]
          call print_hex            ; the released block's offset
          print_char ' '
          mov ax, sp
          sub ax, [MARK]
          call print_hex            ; where SP went
          mov sp, [SAVED_SP]
          newline

          assign 'assign ABC to 5: ', 'ABC', 5
          assign 'assign ABC to 2: ', 'ABC', 2
          assign 'assign ABC to 3: ', 'ABC', 3
          compare 'AB AB: ', 'AB', 'AB'
          compare 'AB AB__: ', 'AB', 'AB  '
          compare 'AB__ AB: ', 'AB  ', 'AB'
          compare 'AB AC: ', 'AB', 'AC'
          compare 'AC AB: ', 'AC', 'AB'
          compare 'AB A: ', 'AB', 'A'
          compare 'A AB: ', 'A', 'AB'
          compare 'A! A: ', 'A!', 'A'
          compare 'A^P A: ', {'A', 10h}, 'A'
          compare_empty 'empty A: ', 'A'
          compare_empty 'empty __: ', '  '
          say 'empty empty: '
          push ds
          pop es
          str_compare TARGET, 0, TARGET, 0
          relation
          newline
          compare '80h A: ', 80h, 'A'
          concat 'AB+CD to 5: ', 'AB', 'CD', 5
          concat 'AB+CD to 4: ', 'AB', 'CD', 4
          concat 'AB+CD to 3: ', 'AB', 'CD', 3
          concat 'AB+CD to 2: ', 'AB', 'CD', 2
          concat 'AB+CD to 1: ', 'AB', 'CD', 1
          concat_empty_first '+CD to 3: ', 'CD', 3

          statement 4               ; (the LONG cases)
          long_mul '6*7: ', SVC_LONG_MUL, 6, 7
          long_mul '-6*7: ', SVC_LONG_MUL, -6, 7
          long_mul '6*-7: ', SVC_LONG_MUL, 6, -7
          long_mul '-6*-7: ', SVC_LONG_MUL, -6, -7
          long_mul '6*7 (8): ', 8, 6, 7
          long_mul '-6*-7 (9): ', 9, -6, -7
          long_mul '65536*65536: ', SVC_LONG_MUL, 65536, 65536
          long_mul '2147483647*2: ', SVC_LONG_MUL, 2147483647, 2
          long_mul '-2147483648*-1: ', SVC_LONG_MUL, -2147483648, -1
          long_mul '123456*-789: ', SVC_LONG_MUL, 123456, -789
          long_div '7/2: ', 7, 2
          long_div '-7/2: ', -7, 2
          long_div '7/-2: ', 7, -2
          long_div '-7/-2: ', -7, -2
          long_div '100000/7: ', 100000, 7
          long_div '-100000/7: ', -100000, 7
          long_div '2147483647/65536: ', 2147483647, 65536
          long_div '-305419896/65537: ', -305419896, 65537
          long_div '5/305419896: ', 5, 305419896
          long_div '-2147483648/-1: ', -2147483648, -1
          long_div '-2147483648/1: ', -2147483648, 1

          statement 5               ; (the REAL cases)
          real2 '1.5+2.25: ', SVC_REAL_ADD, 3FC00000h, 40100000h
          real2 '1.5-2.25: ', SVC_REAL_SUB, 3FC00000h, 40100000h
          real2 '2.25-1.5: ', SVC_REAL_SUB, 40100000h, 3FC00000h
          real2 '1.5-2.25 (35): ', 35, 3FC00000h, 40100000h
          real2 '1.5-2.25 (40): ', 40, 3FC00000h, 40100000h
          real2 '1.5*2.25: ', SVC_REAL_MUL, 3FC00000h, 40100000h
          real2 '3*-7: ', SVC_REAL_MUL, F32(3.0), F32(-7.0)
          real2 '1.5/2.25: ', SVC_REAL_DIV, 3FC00000h, 40100000h
          real2 '1/3: ', SVC_REAL_DIV, F32(1.0), F32(3.0)
          real2 '2.25/1.5: ', SVC_REAL_DIV, 40100000h, 3FC00000h
          real2 '1+-1: ', SVC_REAL_ADD, F32(1.0), F32(-1.0)
          real2 '-0+-0: ', SVC_REAL_ADD, 80000000h, 80000000h
          real2 '-1+0: ', SVC_REAL_ADD, F32(-1.0), 0
          real2 '-0*1: ', SVC_REAL_MUL, 80000000h, F32(1.0)
          real2 'tie: ', SVC_REAL_MUL, 3F800003h, 3FC00000h
          real2 'max+: ', SVC_REAL_ADD, 7F7FFFFFh, 72FFFFFFh
          real2 '1/2^-127: ', SVC_REAL_DIV, F32(1.0), 00400000h
          real2 '2^128*0.5: ', SVC_REAL_MUL, 7F800000h, F32(0.5)
          real2 '2^128-2^128: ', SVC_REAL_SUB, 7F800000h, 7F800000h
          real2 'sub+0: ', SVC_REAL_ADD, 00400000h, 0
          real2 'sub+sub: ', SVC_REAL_ADD, 00400000h, 00400000h
          real2 'sub*1: ', SVC_REAL_MUL, 00400000h, F32(1.0)
          real2 '80000001h+0: ', SVC_REAL_ADD, 80000001h, 0
          real2 'min-: ', SVC_REAL_SUB, 00800001h, 00800000h
          real2 '1e-20^2: ', SVC_REAL_MUL, 1E3CE508h, 1E3CE508h
          real_neg 'neg 1: ', F32(1.0)
          real_neg 'neg -0: ', 80000000h
          real_neg 'neg 00000001h: ', 00000001h
          real_cmp '-0 +0: ', 80000000h, 0
          real_cmp '+0 -0: ', 0, 80000000h
          real_cmp '-2 -1: ', F32(-2.0), F32(-1.0)
          real_cmp '2^128 max: ', 7F800000h, 7F7FFFFFh
          real_cmp '1 1: ', F32(1.0), F32(1.0)

          statement 6               ; (the DOUBLE cases)
          double2 '0.1+0.2: ', SVC_DOUBLE_ADD, F64(0.1), F64(0.2)
          double2 '1+2^-52: ', SVC_DOUBLE_ADD, F64(1.0), 3CB0000000000000h
          double2 '1+2^-51: ', SVC_DOUBLE_ADD, F64(1.0), 3CC0000000000000h
          double2 '2.5+-2.5: ', SVC_DOUBLE_ADD, F64(2.5), F64(-2.5)
          double2 '1-2: ', SVC_DOUBLE_SUB, F64(1.0), F64(2.0)
          double2 '0.1*0.2: ', SVC_DOUBLE_MUL, F64(0.1), F64(0.2)
          double2 '2^1023*2: ', SVC_DOUBLE_MUL, 7FE0000000000000h, F64(2.0)
          double2 '2^1023*4: ', SVC_DOUBLE_MUL, 7FE0000000000000h, F64(4.0)
          double2 '-1e300*1e300: ', SVC_DOUBLE_MUL, F64(-1.0e300), F64(1.0e300)
          double2 '1e-300^2: ', SVC_DOUBLE_MUL, F64(1.0e-300), F64(1.0e-300)
          double2 '1/3: ', SVC_DOUBLE_DIV, F64(1.0), F64(3.0)
          double2 '10/3: ', SVC_DOUBLE_DIV, F64(10.0), F64(3.0)
          double2 '1/2: ', SVC_DOUBLE_DIV, F64(1.0), F64(2.0)
          double2 '0/1: ', SVC_DOUBLE_DIV, 0, F64(1.0)
          double_neg 'neg -0: ', 8000000000000000h
          double_neg 'neg 1.5: ', F64(1.5)
          double_cmp '-0 +0: ', 8000000000000000h, 0
          double_cmp 'sub +0: ', 000FFFFFFFFFFFFFh, 0
          double_cmp '1 1+2^-52: ', F64(1.0), 3FF0000000000001h
          double_cmp '-1 -2: ', F64(-1.0), F64(-2.0)

          statement 7               ; (the conversions)
          to32 'to REAL 1+2^-24: ', SVC_DOUBLE_TO_REAL, 4, 3FF0000010000000h
          to32 'to REAL 0.1: ', SVC_DOUBLE_TO_REAL, 4, F64(0.1)
          to32 'to REAL 1e37: ', SVC_DOUBLE_TO_REAL, 4, F64(1.0e37)
          to32 'to REAL 1e38: ', SVC_DOUBLE_TO_REAL, 4, F64(1.0e38)
          to32 'to REAL -1e38: ', SVC_DOUBLE_TO_REAL, 4, F64(-1.0e38)
          to32 'to REAL 2^-127: ', SVC_DOUBLE_TO_REAL, 4, 3800000000000000h
          to32 'to REAL 16777217: ', SVC_LONG_TO_REAL, 2, 16777217
          to32 'to REAL -2^31: ', SVC_LONG_TO_REAL, 2, -2147483648
          to64 'to DOUBLE 2147483647: ', SVC_LONG_TO_DOUBLE, 2147483647
          to64 'to DOUBLE -1: ', SVC_LONG_TO_DOUBLE, -1
          to64 'to DOUBLE 0: ', SVC_LONG_TO_DOUBLE, 0
          to32 'to LONG -0.5: ', SVC_DOUBLE_TO_LONG, 4, F64(-0.5)
          to32 'to LONG -1.9999: ', SVC_DOUBLE_TO_LONG, 4, F64(-1.9999)
          to32 'to LONG 2147483648: ', SVC_DOUBLE_TO_LONG, 4, F64(2147483648.0)
          to32 'to LONG 3e9: ', SVC_DOUBLE_TO_LONG, 4, F64(3.0e9)
          to32 'to LONG -3e9: ', SVC_DOUBLE_TO_LONG, 4, F64(-3.0e9)
          to32 'to LONG 2^32: ', SVC_DOUBLE_TO_LONG, 4, 41F0000000000000h
          to32 'to LONG -2^32: ', SVC_DOUBLE_TO_LONG, 4, 0C1F0000000000000h
          to64 'to DOUBLE 2^128: ', SVC_REAL_TO_DOUBLE, 7F800000h
          to64 'to DOUBLE sub: ', SVC_REAL_TO_DOUBLE, 00400000h
          to32 'to LONG 3.75 (11): ', SVC_REAL_TO_LONG, 2, F32(3.75)
          to32 'to LONG -2.5 (12): ', 12, 2, F32(-2.5)
          to32 'to LONG 7.9 (13): ', 13, 2, F32(7.9)
          to32 'to LONG 5e9 (17): ', 17, 2, F32(5.0e9)

          statement 8               ; EXIT(0)
          svc_exit 0
        endproc

        print_routines

        program_end
