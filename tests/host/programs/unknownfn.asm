; Calls a DOS function the kernel does not provide (3Dh, open a file) twice; DOS
; answers AL = 0. Ends with AL as its return code.
%include "dos.inc"
        org 100h
        mov ax, 3D42h
        int 21h
        mov ax, 3D42h
        int 21h
        mov ah, 4Ch
        int 21h
