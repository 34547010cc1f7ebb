; Writes "spinning" and then never ends: a run that only a stop or a signal ends.
%include "dos.inc"
        org 100h
        print text
        jmp $
text:   db 'spinning$'
