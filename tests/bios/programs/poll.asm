; Waits for a key by watching the BIOS keyboard buffer's pointers itself, as programs
; that skip the BIOS do, and ends with the character at its head.
        org 100h
        mov ax, 40h
        mov es, ax
.wait:  mov bx, [es:1Ah]
        cmp bx, [es:1Ch]
        je .wait
        mov al, [es:bx]
        mov ah, 4Ch
        int 21h
