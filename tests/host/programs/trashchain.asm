; Destroys the memory chain: with 's' as its argument the signature of its own block's
; control block, with 'z' that block's size (the chain then runs past the memory's end).
; Writes that control block's segment (four hexadecimal digits), then asks for memory
; (48h) and writes the error code as a digit, '+' if it got some.
%include "dos.inc"
        org 100h
        mov ax, cs
        dec ax
        push ax
        call print_hex_word
        pop es                          ; its own control block
        cmp byte [82h], 'z'
        je .size
        mov byte [es:0], 'X'
        jmp .ask
.size:  mov word [es:3], 0FFF0h
.ask:   mov bx, 1
        dos 48h
        mov dl, '+'
        jnc .show
        mov dl, al
        add dl, '0'
.show:  dos 02h
        exit 0

        hex_word_routine
