; Calls DOS functions the kernel does not provide: 5Fh (network redirection) twice, then 29h
; (parse a name into an FCB). Each must fail as DOS fails a call: 5Fh with CF set and AX = 1,
; 29h with AL = FFh. Return code 0 when they did, else the number of the check that
; did not.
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
        mov ah, 29h
        mov dx, 5Ch
        int 21h
        mov bl, 3
        cmp al, 0FFh
        jne .wrong
        exit 0
.wrong:
        mov al, bl
        mov ah, 4Ch
        int 21h
