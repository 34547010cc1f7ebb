; Writes "hello", fills a whole segment with F3h (REP prefixes) and jumps into it: one
; endless chain of prefixes, wrapping around the segment.
%include "dos.inc"
        org 100h
        print text
        segment_after_program
        mov [target + 2], ax
        xor di, di
        mov cx, 8000h
        mov ax, 0F3F3h
        cld
        rep stosw
        jmp far [target]
target: dw 0, 0
text:   db 'hello', 13, 10, '$'
