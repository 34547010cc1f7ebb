; Reads from standard input (3Fh, handle 0), writes what it read to standard error and
; standard output (40h, handles 2 and 1), then reads an invalid handle: its return
; code is the error code DOS gives (6).
%include "dos.inc"
        org 100h
        xor bx, bx
        mov cx, 64
        mov dx, buffer
        dos 3Fh
        jc .wrong
        mov cx, ax
        mov bx, 2
        dos 40h
        mov bx, 1
        dos 40h
        jc .wrong
        mov bx, 9
        mov cx, 1
        dos 3Fh
        jnc .wrong
        mov ah, 4Ch
        int 21h
.wrong:
        exit 0FFh
buffer: times 64 db 0
