; Leaves the resident's vectors behind it: 60h pointed at F000:1234 by a write to the
; vector table, 61h at its own code by function 25h. Ends with return code 3.
%include "dos.inc"
        org 100h
        xor ax, ax
        mov es, ax
        mov word [es:60h * 4], 1234h
        mov word [es:60h * 4 + 2], 0F000h
        mov dx, handler
        mov ax, 2561h
        int 21h
        exit 3
handler:
        iret
