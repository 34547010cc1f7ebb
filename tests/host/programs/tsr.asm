; Stays resident through interrupt 27h keeping 1,000 bytes (63 paragraphs).
%include "dos.inc"
        org 100h
        print staying
        mov dx, 1000
        int 27h
staying: db 'staying$'
