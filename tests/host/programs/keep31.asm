; Stays resident through 31h with return code 5, keeping 20h paragraphs.
%include "dos.inc"
        org 100h
        mov dx, 20h
        mov ax, 3105h
        int 21h
