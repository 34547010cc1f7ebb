; Writes, through DOS, the sequences that would leave a terminal in other modes: the
; alternate screen, a hidden cursor, mouse tracking, the keypad's application mode, a
; window title, a character set; then a coloured word and a plain line.
        org 100h
        mov ah, 09h
        mov dx, text
        int 21h
        mov ax, 4C00h
        int 21h
text:   db 27, '[?1049h', 27, '[?25l', 27, '[?1000h', 27, '=', 27, ']0;taken', 7
        db 27, '(0', 14, 27, '[1;32m', 'green', 27, '[0m', 13, 10, 'plain', 13, 10, '$'
