; Ends through interrupt 20h after a text.
%include "dos.inc"
        org 100h
        print bye
        int 20h
bye:    db 'bye$'
