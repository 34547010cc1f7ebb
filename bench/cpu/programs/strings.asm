; REP MOVSW, REP STOSW and REPE CMPSW (equal blocks: to the end) over 64 KiB blocks in
; three segments, PASSES times.
%include "workload.inc"
PASSES  equ 64
        mov ax, cs
        add ax, 1000h
        mov bx, ax                      ; the source block
        add ax, 1000h
        mov dx, ax                      ; the destination block
        cld
        mov bp, PASSES
.pass:  mov es, bx
        xor di, di
        mov cx, 8000h
        mov ax, bp
        rep stosw                       ; fill the source
        mov ds, bx
        mov es, dx
        xor si, si
        xor di, di
        mov cx, 8000h
        rep movsw                       ; copy it
        xor si, si
        xor di, di
        mov cx, 8000h
        repe cmpsw                      ; compare the copy: equal all along
        jne .wrong
        dec bp
        jnz .pass
        exit_program
.wrong: mov ax, 4C01h
        int 21h
