; Writes B for ever (function 02h): a run that only its output's failure, a stop or the
; instruction limit ends.
%include "dos.inc"
        org 100h
.next:  putc 'B'
        jmp .next
