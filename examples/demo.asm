; demo.exe -- what rts86 is for: a compiled program with its statement debugger.
;
; The source program, with the line numbers that the debugger shows:
;
;   1  PROGRAM demo;
;   2
;   3  VAR count : INTEGER;
;   4      total : LONG;
;   5      rate  : REAL;
;   6      area  : DOUBLE;
;   7      title : STRING[12];
;   8      i     : INTEGER;
;   9      fibs  : LONG;
;  10      mean  : DOUBLE;
;  11
;  12  FUNCTION fact(n : INTEGER) : LONG;
;  13  BEGIN
;  14    IF n <= 1 THEN
;  15      fact := 1
;  16    ELSE
;  17      fact := n * fact(n - 1)
;  18  END;
;  19
;  20  FUNCTION fib(n : INTEGER) : INTEGER;
;  21  BEGIN
;  22    IF n < 2 THEN
;  23      fib := n
;  24    ELSE
;  25      fib := fib(n - 1) + fib(n - 2)
;  26  END;
;  27
;  28  PROCEDURE circle(r : REAL; VAR a : DOUBLE);
;  29  CONST pi = 3.14159265358979;
;  30  VAR rr : DOUBLE;
;  31  BEGIN
;  32    rr := r * r;
;  33    a := pi * rr
;  34  END;
;  35
;  36  PROCEDURE greet(VAR who : STRING);
;  37  VAR line : STRING[20];
;  38  BEGIN
;  39    line := 'Hello, ' + who;
;  40    IF line = 'Hello, world' THEN
;  41      WRITELN(line)
;  42  END;
;  43
;  44  BEGIN
;  45    count := 5;
;  46    total := fact(count);
;  47    WRITELN(count, '! = ', total);
;  48    rate := 1.5 * 2.25;
;  49    circle(rate, area);
;  50    WRITELN('area x 1000 = ', TRUNC(area * 1000.0));
;  51    title := 'world';
;  52    greet(title);
;  53    FOR i := 1 TO 12 DO
;  54      fibs := fibs + fib(i);
;  55    mean := fibs / 12;
;  56    WRITELN('fib sum = ', fibs);
;  57    EXIT(0)
;  58  END.

%include "rts86.inc"

        exe_program 4096

; --- The program's variables and constants --------------------------------------------
        in_segment DATA
COUNT:      dw 0
TOTAL:      dd 0
RATE:       dd 0
AREA:       dq 0
TITLE:      times 12 db ' '
I:          dw 0
FIBS:       dd 0
MEAN:       dq 0
HELLO_TEXT: db 'Hello, '
GREETING:   db 'Hello, world'
WORLD_TEXT: db 'world'
FACT_TEXT:  dollar_text '! = '
AREA_TEXT:  dollar_text 'area x 1000 = '
FIBS_TEXT:  dollar_text 'fib sum = '

        in_segment CODE

; FUNCTION fact(n : INTEGER) : LONG;
        proc FACT, 12
          param N, 2, TYPE_INTEGER
          local RESULT, 4, TYPE_INTEGER
        begin
          statement 14              ; IF n <= 1 THEN
          cmp word [bp+.N], 1
          jg .else
          statement 15              ; fact := 1
          mov word [bp+.RESULT], 1
          mov word [bp+.RESULT+2], 0
          jmp .done
.else:
          statement 17              ; fact := n * fact(n - 1)
          mov ax, [bp+.N]
          dec ax
          push ax
          call_proc FACT
          push dx
          push ax
          mov ax, [bp+.N]
          cwd
          push dx
          push ax
          svc_long_mul
          store_long bp+.RESULT
.done:
          load_long bp+.RESULT
        endproc

; FUNCTION fib(n : INTEGER) : INTEGER;
        proc FIB, 20
          param N, 2, TYPE_INTEGER
          local RESULT, 2, TYPE_INTEGER
        begin
          statement 22              ; IF n < 2 THEN
          cmp word [bp+.N], 2
          jge .else
          statement 23              ; fib := n
          mov ax, [bp+.N]
          mov [bp+.RESULT], ax
          jmp .done
.else:
          statement 25              ; fib := fib(n - 1) + fib(n - 2)
          mov ax, [bp+.N]
          dec ax
          push ax
          call_proc FIB
          mov [bp+.RESULT], ax
          mov ax, [bp+.N]
          sub ax, 2
          push ax
          call_proc FIB
          add [bp+.RESULT], ax
.done:
          mov ax, [bp+.RESULT]
        endproc

; CONST pi, kept in the code segment.
PI_VALUE:   dq 3.14159265358979

; PROCEDURE circle(r : REAL; VAR a : DOUBLE);
        proc CIRCLE, 28
          param R, 4, TYPE_REAL
          ref_param A, TYPE_DOUBLE, 8
          code_var PI, PI_VALUE, TYPE_DOUBLE, 8
          local RR, 8, TYPE_DOUBLE
        begin
          statement 32              ; rr := r * r
          push_real bp+.R
          push_real bp+.R
          svc_real_mul
          push dx
          push ax
          svc_real_to_double
          store_double bp+.RR
          statement 33              ; a := pi * rr
          push_double bp+.RR
          push_double cs:PI_VALUE
          svc_double_mul
          les di, [bp+.A]
          store_double es:di
        endproc

; PROCEDURE greet(VAR who : STRING);
        proc GREET, 36
          ref_param WHO, TYPE_STRING
          local LINE, 20, TYPE_STRING
        begin
          statement 39              ; line := 'Hello, ' + who
          str_alloc 20              ; a temporary for the concatenation
          str_locate 0
          mov di, ax
          add di, 2
          push ss
          pop es
          mov si, [bp+.WHO]         ; who's far pointer, in the stack segment
          push word [ss:si+2]
          push word [ss:si]
          push word [bp+.WHO+4]     ; who's length, from the reference
          mov si, HELLO_TEXT
          mov cx, 7
          mov dx, 20
          svc_str_concat
          str_locate 0
          mov si, ax
          add si, 2
          lea di, [bp+.LINE]
          push ds
          push ss
          pop ds
          mov cx, 20
          mov dx, 20
          svc_str_assign            ; line := the temporary
          pop ds
          str_free
          statement 40              ; IF line = 'Hello, world' THEN
          push ss
          pop es
          lea di, [bp+.LINE]
          str_compare GREETING, 12, di, 20
          jne .done
          statement 41              ; WRITELN(line)
          lea si, [bp+.LINE]
          mov cx, 20
.put:
          mov dl, [ss:si]
          mov ah, 02h
          int 21h
          inc si
          loop .put
          call print_newline
.done:
        endproc

        program DEMO, 44, DATA
          seg_var COUNT, DATA, COUNT, TYPE_INTEGER, 2
          seg_var TOTAL, DATA, TOTAL, TYPE_INTEGER, 4
          seg_var RATE, DATA, RATE, TYPE_REAL, 4
          seg_var AREA, DATA, AREA, TYPE_DOUBLE, 8
          seg_var TITLE, DATA, TITLE, TYPE_STRING, 12
          seg_var I, DATA, I, TYPE_INTEGER, 2
          seg_var FIBS, DATA, FIBS, TYPE_INTEGER, 4
          seg_var MEAN, DATA, MEAN, TYPE_DOUBLE, 8
        begin
          statement 45              ; count := 5
          mov word [COUNT], 5
          statement 46              ; total := fact(count)
          push word [COUNT]
          call_proc FACT
          store_long TOTAL
          statement 47              ; WRITELN(count, '! = ', total)
          mov ax, [COUNT]
          call print_integer
          print_text FACT_TEXT
          load_long TOTAL
          call print_long
          call print_newline
          statement 48              ; rate := 1.5 * 2.25
          push_real_const 2.25
          push_real_const 1.5
          svc_real_mul
          store_real RATE
          statement 49              ; circle(rate, area)
          push_reference AREA, DATA, 8
          push_real RATE
          call_proc CIRCLE
          statement 50              ; WRITELN('area x 1000 = ', TRUNC(area * 1000.0))
          push_double_const 1000.0
          push_double AREA
          svc_double_mul
          push bx
          push cx
          push dx
          push ax
          restore_anchor
          svc_double_to_long
          push dx
          push ax
          print_text AREA_TEXT
          pop ax
          pop dx
          call print_long
          call print_newline
          statement 51              ; title := 'world'
          push ds
          pop es
          str_assign WORLD_TEXT, 5, TITLE, 12
          statement 52              ; greet(title)
          push ds
          mov ax, TITLE
          push ax                   ; a far pointer to title's text
          mov si, sp
          push_reference si, ss, 12
          call_proc GREET
          add sp, 4
          statement 53              ; FOR i := 1 TO 12 DO
          mov word [I], 1
.next:
          statement 54              ;   fibs := fibs + fib(i)
          push word [I]
          call_proc FIB
          cwd
          add [FIBS], ax
          adc [FIBS+2], dx
          inc word [I]
          cmp word [I], 12
          jle .next
          statement 55              ; mean := fibs / 12
          push_double_const 12.0
          push_long FIBS
          svc_long_to_double
          push bx
          push cx
          push dx
          push ax
          restore_anchor
          svc_double_div
          store_double MEAN
          statement 56              ; WRITELN('fib sum = ', fibs)
          print_text FIBS_TEXT
          load_long FIBS
          call print_long
          call print_newline
          statement 57              ; EXIT(0)
          svc_exit 0
        endproc

        print_routines

        program_end
