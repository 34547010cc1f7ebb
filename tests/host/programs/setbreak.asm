; Takes Ctrl-C over (vector 23h to a handler of its own) and ends with return code 1
; without putting it back: DOS puts it back from the prefix.
%include "dos.inc"
        org 100h
        mov dx, handler
        mov ax, 2523h
        int 21h
        exit 1
handler:
        iret
