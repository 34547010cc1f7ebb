; Writes "hello", then calls function 09h for ever on a segment with no '$' in it: each
; call writes the whole segment, 64 KiB of 'x'.
%include "dos.inc"
        org 100h
        print text
        segment_after_program
        mov ds, ax
        xor di, di
        mov cx, 8000h
        mov ax, 'xx'
        cld
        rep stosw
.again: xor dx, dx
        dos 09h
        jmp .again
text:   db 'hello', 13, 10, '$'
