; TF set by POPF traps from the instruction after POPF on; a segment register load
; holds the trap off for one instruction; INT is stepped over (one trap, at the
; handler's first instruction, which then runs untraced); POPF clearing TF still traps.
%include "trap.inc"
expected:
        dw 11, t1, t2, t3, int40, t6, t7, t8, t9, t10, t11, t12
main:
        call install_trap
        xor ax, ax
        mov es, ax
        mov word [es:40h*4], int40
        mov [es:40h*4+2], cs
        TRACE_ON
        mov bx, 1
t1:     mov ax, ss
t2:     mov ss, ax
        mov sp, sp
t3:     int 40h
t5:     nop
t6:     pushf
t7:     push bp
t8:     mov bp, sp
t9:     and word [bp+2], 0FEFFh
t10:    pop bp
t11:    popf
t12:    nop
        hlt
int40:
        inc cx
        iret
        TRAP_CODE
