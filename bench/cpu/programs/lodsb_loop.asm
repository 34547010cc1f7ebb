; LODSB, XOR, STOSB, LOOP over a 64 KiB segment into another, PASSES times.
%include "workload.inc"
PASSES  equ 48
        mov ax, cs
        add ax, 1000h
        mov ds, ax
        add ax, 1000h
        mov es, ax
        cld
        mov bp, PASSES
.pass:  xor si, si
        xor di, di
        xor cx, cx                      ; 65536 bytes
.byte:  lodsb
        xor al, 5Ah
        stosb
        loop .byte
        dec bp
        jnz .pass
        exit_program
