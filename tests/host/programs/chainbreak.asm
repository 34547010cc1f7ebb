; Ctrl-C in a DOS call that reached DOS through the program's own interrupt 21h handler
; (PUSHF and a far call), with a Ctrl-C handler that returns: the call runs again and
; comes back through the handler with the stack as it was. Reads a key with function
; 08h; its return code is the key plus the breaks seen, or 1 if SP moved.
%include "dos.inc"
        org 100h
        mov ax, 3521h
        int 21h
        mov [old21], bx
        mov [old21 + 2], es
        mov dx, chain
        mov ax, 2521h
        int 21h
        mov dx, on_break
        mov ax, 2523h
        int 21h
        mov [sp_before], sp
        dos 08h
        cmp sp, [sp_before]
        jne .wrong
        add al, [breaks]
        mov ah, 4Ch
        int 21h
.wrong:
        exit 1
chain:
        pushf
        call far [cs:old21]
        iret
on_break:
        inc byte [cs:breaks]
        iret
old21:     dd 0
sp_before: dw 0
breaks:    db 0
