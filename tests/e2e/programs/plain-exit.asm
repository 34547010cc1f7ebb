; plain-exit.com -- a program that ends through DOS function 4Ch itself, not through
; the module's exit service, so the debugger's state stays as the program left it.
; Its variable Z has a length word of 0: it is shown with the length of the last
; reference the debugger read.
;
;   1  PROGRAM plain;
;   2  BEGIN
;   3    count := 0;
;   4    WHILE count < 5 DO
;   5      count := count + 1;
;   6    HALT(3)
;   7  END.

%include "rts86.inc"

        com_program

COUNT_VALUE: dw 0
Z_VALUE:     dw 1111h, 2222h, 3333h, 4444h, 5555h, 6666h

        program PLAIN, 2
          code_var COUNT, COUNT_VALUE, TYPE_INTEGER, 2
          code_var Z, Z_VALUE, TYPE_RAW, 0
        begin
          statement 3               ; count := 0
          mov word [COUNT_VALUE], 0
.while:
          statement 4               ; WHILE count < 5 DO
          cmp word [COUNT_VALUE], 5
          jge .done
          statement 5               ;   count := count + 1
          inc word [COUNT_VALUE]
          jmp .while
.done:
          statement 6               ; HALT(3)
          mov ax, 4C03h
          int 21h
        endproc

        program_end
