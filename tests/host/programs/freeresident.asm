; Tries to free and to shrink the resident module's blocks (its prefix's and its
; environment's), found through vector 60h; writes each call's outcome: the error code
; as a digit, or '+' when the call succeeded.
%include "dos.inc"
        org 100h
        mov ax, 3560h                   ; ES: the module's code segment
        int 21h
        mov ax, es
        sub ax, 10h                     ; its prefix is 256 bytes before its code
        mov [module], ax
        mov es, ax
        mov ax, [es:2Ch]
        mov [environment], ax
        mov es, [module]
        mov bx, 1
        dos 4Ah
        call outcome
        mov es, [module]
        dos 49h
        call outcome
        mov es, [environment]
        mov bx, 1
        dos 4Ah
        call outcome
        mov es, [environment]
        dos 49h
        call outcome
        exit 0

        outcome_routine

module:      dw 0
environment: dw 0
