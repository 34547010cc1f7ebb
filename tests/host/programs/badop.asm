; Runs into bytes that are no instruction: the host entry bytes where no entry is.
%include "dos.inc"
        org 100h
        nop
        db 0Fh, 0Bh
        exit 0
