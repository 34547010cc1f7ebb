; Counts the primes below 2000 with a sieve (string fill, nested loops, a near call)
; and leaves the count in AX and the largest prime in DX.
        bits 16
        cpu 186
        org 100h
LIMIT   equ 2000
        mov ax, cs
        mov ds, ax
        mov es, ax
        mov di, flags
        mov cx, LIMIT
        mov al, 1
        cld
        rep stosb                ; every number a candidate
        mov byte [flags], 0
        mov byte [flags+1], 0
        mov bx, 2
outer:  mov ax, bx
        mul bx
        cmp ax, LIMIT
        jae count
        cmp byte [flags+bx], 0
        je next
        call strike
next:   inc bx
        jmp outer
count:  xor ax, ax
        xor dx, dx
        mov si, flags
        mov cx, LIMIT
scan:   lodsb
        test al, al
        jz .skip
        inc word [primes]
        mov dx, si
        sub dx, flags+1
.skip:  loop scan
        mov ax, [primes]
        hlt
strike: push bx                  ; clear multiples of BX from BX*BX
        mov ax, bx
        mul bx
        mov di, ax
.loop:  mov byte [flags+di], 0
        add di, bx
        cmp di, LIMIT
        jb .loop
        pop bx
        ret
primes: dw 0
flags:  times LIMIT db 0
