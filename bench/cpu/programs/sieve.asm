; A byte sieve over 60000 bytes, PASSES times: fill with STOSB, strike multiples, count.
%include "workload.inc"
PASSES  equ 20
SIZE    equ 60000
        mov bp, PASSES
.pass:  mov di, flags
        mov cx, SIZE
        mov al, 1
        cld
        rep stosb
        mov bx, 2
.outer: mov ax, bx
        mul bx
        jc .count                       ; BX*BX past 64K
        cmp ax, SIZE
        jae .count
        cmp byte [flags+bx], 0
        je .next
        mov di, ax
.strike:
        mov byte [flags+di], 0
        add di, bx
        jc .next
        cmp di, SIZE
        jb .strike
.next:  inc bx
        jmp .outer
.count: xor dx, dx
        mov si, flags
        mov cx, SIZE
.scan:  lodsb
        add dl, al
        adc dh, 0
        loop .scan
        dec bp
        jnz .pass
        exit_program
flags:
