; Ends through function 4Ch with return code 42.
%include "dos.inc"
        org 100h
        exit 42
