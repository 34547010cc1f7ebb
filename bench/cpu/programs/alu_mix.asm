; The register ALU mix: ten ALU instructions and DEC/JNZ a turn, OUTER x 65536 turns.
%include "workload.inc"
OUTER   equ 64
        mov bp, OUTER
        xor ax, ax
        mov bx, 1234h
        mov dx, 5678h
        mov si, 9ABCh
.outer: xor cx, cx                      ; 65536 turns
.turn:  add ax, bx
        sub dx, si
        xor di, ax
        and bx, dx
        or si, di
        adc bx, ax
        cmp si, di
        mov ax, dx
        neg bx
        shl dx, 1
        dec cx
        jnz .turn
        dec bp
        jnz .outer
        exit_program
