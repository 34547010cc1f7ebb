; A repeated string instruction traps after every iteration and resumes with all of its
; prefixes: the ES override must still hold for the later iterations.
%include "trap.inc"
expected:
        dw 4, t0, t0, t0, t1
main:
        call install_trap
        mov ax, cs
        mov es, ax
        add ax, 1000h
        mov ds, ax              ; DS elsewhere: only the override reaches the source
        mov si, source
        mov di, target
        mov cx, 3
        TRACE_ON
        nop
t0:     es rep movsb
t1:     hlt
source: db 'XYZ'
target: db 0, 0, 0
        TRAP_CODE
