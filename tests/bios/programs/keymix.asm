; Reads keys both ways: one through interrupt 16h, one through DOS (07h), one through
; 16h again; ends with (the scan code of the first) xor (the second) xor (the third's
; character), and writes the three characters through DOS.
        org 100h
        mov ah, 00h
        int 16h
        mov [first], ax
        mov ah, 07h
        int 21h
        mov [second], al
        mov ah, 10h
        int 16h
        mov [third], al
        mov dl, byte [first]
        mov ah, 02h
        int 21h
        mov dl, [second]
        int 21h
        mov dl, [third]
        int 21h
        mov al, byte [first + 1]
        xor al, [second]
        xor al, [third]
        mov ah, 4Ch
        int 21h
first:  dw 0
second: db 0
third:  db 0
