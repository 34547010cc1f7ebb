; Calls a DOS function the kernel does not provide, 5Fh (network redirection), twice. Each
; call must fail as DOS fails a call: CF set and AX = 1. Return code 0 when they did, else
; the number of the check that did not.
%include "dos.inc"
        org 100h
        clc
        mov ax, 5F42h
        int 21h
        mov bl, 1
        jnc .wrong
        cmp ax, 1
        jne .wrong
        clc
        mov ax, 5F42h
        int 21h
        mov bl, 2
        jnc .wrong
        exit 0
.wrong:
        mov al, bl
        mov ah, 4Ch
        int 21h
