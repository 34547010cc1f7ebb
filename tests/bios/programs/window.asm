; Paints a framed window in colour through the BIOS, moves the cursor into it, waits for
; a key through interrupt 16h and ends with that key's character as its return code.
        org 100h
        mov ax, 0003h           ; text mode 3: a blank screen
        int 10h
        mov ax, 0600h           ; the window: white on blue, rows 5-15, columns 20-59
        mov bh, 1Fh
        mov cx, 0514h
        mov dx, 0F3Bh
        int 10h
        ; the frame: corners and edges with 09h at each position
        mov dh, 5
        mov dl, 20
        mov al, 0C9h            ; top left
        call cell
        mov dl, 59
        mov al, 0BBh            ; top right
        call cell
        mov dh, 15
        mov al, 0BCh            ; bottom right
        call cell
        mov dl, 20
        mov al, 0C8h            ; bottom left
        call cell
        mov dh, 5
        mov dl, 21
        mov al, 0CDh            ; top edge, 38 cells
        mov cx, 38
        call cells
        mov dh, 15
        call cells
        mov cx, 9               ; the sides
        mov dh, 6
.side:  push cx
        mov dl, 20
        mov al, 0BAh
        call cell
        mov dl, 59
        call cell
        inc dh
        pop cx
        loop .side
        ; the title, yellow on blue, with 13h
        mov ax, 1300h
        mov bx, 001Eh
        mov cx, title_len
        mov dx, 0716h
        push cs
        pop es
        mov bp, title
        int 10h
        ; the cursor inside the window, then a key
        mov ah, 02h
        mov bh, 0
        mov dx, 0A16h
        int 10h
        mov ah, 00h
        int 16h
        push ax
        mov ah, 0Eh             ; the key, written where the cursor is
        int 10h
        pop ax
        mov ah, 4Ch
        int 21h

cell:   mov cx, 1
cells:  push ax
        mov ah, 02h
        mov bh, 0
        int 10h
        pop ax
        push ax
        mov ah, 09h
        mov bl, 1Fh
        int 10h
        pop ax
        ret

title:  db 'Press a key'
title_len equ $ - title
