; Writes what function 4Dh returns (how the program before it ended), then ends with
; that return code.
%include "dos.inc"
        org 100h
        dos 4Dh
        push ax
        call print_hex_word
        pop ax
        mov ah, 4Ch
        int 21h
        hex_word_routine
