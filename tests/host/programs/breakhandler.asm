; Takes Ctrl-C over with a handler that counts and returns (IRET), so DOS runs the
; interrupted call again. Reads a key with function 08h; its return code is the key
; plus the number of breaks seen.
%include "dos.inc"
        org 100h
        mov dx, on_break
        mov ax, 2523h
        int 21h
        dos 08h
        add al, [breaks]
        mov ah, 4Ch
        int 21h
on_break:
        inc byte [cs:breaks]
        iret
breaks: db 0
