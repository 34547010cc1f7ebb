; INT to the program's own handler, which returns at once with IRET, in a loop of
; OUTER x 65536 turns (INT, DEC, JNZ and the handler's IRET: four instructions).
%include "workload.inc"
OUTER   equ 24
VECTOR  equ 0F0h
        xor ax, ax
        mov es, ax
        mov word [es:VECTOR*4], handler
        mov [es:VECTOR*4+2], cs
        mov bp, OUTER
.outer: xor cx, cx
.turn:  int VECTOR
        dec cx
        jnz .turn
        dec bp
        jnz .outer
        exit_program
handler:
        iret
