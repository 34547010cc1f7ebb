; Writes its command tail in brackets, then the program name from its environment.
%include "dos.inc"
        org 100h
        mov dl, '['
        dos 02h
        mov bx, 1
        xor ch, ch
        mov cl, [80h]
        mov dx, 81h
        dos 40h
        mov dl, ']'
        dos 02h
        mov bl, [80h]
        xor bh, bh
        cmp byte [81h + bx], 13
        jne .wrong
        ; The environment: strings, an empty one, a count word, the program's name.
        mov es, [2Ch]
        xor di, di
.skip:
        cmp byte [es:di], 0
        je .end_of_strings
.string:
        inc di
        cmp byte [es:di - 1], 0
        jne .string
        jmp .skip
.end_of_strings:
        add di, 3                       ; the empty string, the count
.name:
        mov dl, [es:di]
        or dl, dl
        jz .done
        dos 02h
        inc di
        jmp .name
.done:
        exit 0
.wrong:
        exit 1
