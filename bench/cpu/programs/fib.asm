; Recursive Fibonacci as compiled code calls it: the argument on the stack, a BP frame,
; RET 2. fib(N) makes 2*fib(N+1)-1 calls; the result is checked.
%include "workload.inc"
N       equ 30
RESULT  equ 832040
        push N
        call fib
        cmp ax, RESULT & 0FFFFh
        jne .wrong
        exit_program
.wrong: mov ax, 4C01h
        int 21h

fib:    push bp
        mov bp, sp
        mov ax, [bp+4]
        cmp ax, 2
        jb .done                        ; fib(0) = 0, fib(1) = 1
        dec ax
        push ax
        call fib
        push ax
        mov ax, [bp+4]
        sub ax, 2
        push ax
        call fib
        pop dx
        add ax, dx
.done:  pop bp
        ret 2
