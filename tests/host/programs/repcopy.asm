; Writes "hello" and then copies 64 KiB downward with REP MOVSW, for ever: the
; repetitions run one by one (no bulk copy downward), so one instruction is long work.
%include "dos.inc"
        org 100h
        print text
        segment_after_program
        std
.again: mov si, 0FFFEh
        mov di, si
        mov cx, 8000h
        rep movsw
        jmp .again
text:   db 'hello', 13, 10, '$'
