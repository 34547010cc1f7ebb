; Ends with the low byte of the resident's statement countdown as its return code: the
; resident's code segment is the segment of vector 61h, the countdown a word at 0016h.
%include "dos.inc"
        org 100h
        xor ax, ax
        mov es, ax
        mov es, [es:61h * 4 + 2]
        mov al, [es:0016h]
        mov ah, 4Ch
        int 21h
