; Hooks interrupt 1Ch with a handler that counts, then halts in a loop until it has
; counted 5 ticks; puts the vector back and ends with the ticks the BIOS counted at
; 0040:006Ch meanwhile (5) plus 16 times the handler's count (80): 85.
        org 100h
        mov ax, 351Ch
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 251Ch
        mov dx, handler
        int 21h
        xor ax, ax
        mov es, ax
        mov bx, [es:046Ch]
        sti
.idle:  hlt
        cmp word [count], 5
        jb .idle
        mov ax, [es:046Ch]
        sub ax, bx
        push ax
        push ds
        lds dx, [old]
        mov ax, 251Ch
        int 21h
        pop ds
        pop ax
        mov cx, [count]
        shl cx, 4
        add ax, cx
        mov ah, 4Ch
        int 21h

handler:
        inc word [cs:count]
        iret

count:  dw 0
old:    dd 0
