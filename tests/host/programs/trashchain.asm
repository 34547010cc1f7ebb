; Destroys the memory chain: with 's' as its argument the signature of its own block's
; control block, with 'z' that block's size (the chain then runs past the memory's end).
; Writes that control block's segment (four hexadecimal digits), then asks for memory
; (48h), to shrink its block (4Ah) and to free it (49h), writing each call's error code
; as a digit, '+' if it succeeded.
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
        call outcome
        push cs
        pop es
        mov bx, 10h
        dos 4Ah
        call outcome
        push cs
        pop es
        dos 49h
        call outcome
        exit 0

        outcome_routine

        hex_word_routine
