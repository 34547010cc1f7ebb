; Ends with RET: the zero word on the stack leads to the INT 20h at the prefix's start.
%include "dos.inc"
        org 100h
        print bye
        ret
bye:    db 'returned$'
