; Reads keys with echo (function 01h) until it reads q.
%include "dos.inc"
        org 100h
.next:
        dos 01h
        cmp al, 'q'
        jne .next
        exit 0
