; Runs the program its command tail names (4Bh 00h) with the tail " from parent" and
; reports, on one line, how that went:
;   "regs ok" or "regs lost": SS, SP, DS, ES, BP, SI and DI as they were before the call
;   "rc=XXXX" the word 4Dh gives (how the child ended, its return code)
;   "vec ok" or "vec moved": vector 23h as it was before the child ran
;   "mem ok" or "mem kept": the largest free block as large as before the child ran
; or, when 4Bh fails, "err=XXXX ext=XXXX XXXX XX00": AX, then 59h's AX, BX and CH.
; Return code 0 after a child ran, 1 when 4Bh failed.
%include "dos.inc"
        cpu 186
        org 100h
        mov bx, 1000h                   ; keep 64 KiB, leave the rest to the child
        dos 4Ah
        mov si, 81h                     ; the child's name: the tail's first word
        mov di, child
.blank: lodsb
        cmp al, ' '
        je .blank
.name:  cmp al, ' '
        jbe .named
        stosb
        lodsb
        jmp .name
.named: mov byte [di], 0
        mov bx, 0FFFFh
        dos 48h
        mov [free_before], bx
        mov ax, 3523h
        int 21h
        mov [vector_before], bx
        mov [vector_before + 2], es
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        push cs
        pop es
        mov [sp_before], sp
        mov bp, 1234h
        mov si, 5678h
        mov di, 9ABCh
        mov dx, child
        mov bx, block
        mov ax, 4B00h
        int 21h
        jnc .returned
        jmp .failed
.returned:
        cmp bp, 1234h
        jne .lost
        cmp si, 5678h
        jne .lost
        cmp di, 9ABCh
        jne .lost
        mov ax, cs
        mov bx, ds
        cmp ax, bx
        jne .lost
        mov bx, es
        cmp ax, bx
        jne .lost
        mov bx, ss
        cmp ax, bx
        jne .lost
        cmp sp, [cs:sp_before]
        jne .lost
        print regs_ok
        jmp .code
.lost:  push cs
        pop ds
        print regs_lost
.code:  print rc
        dos 4Dh
        call print_hex_word
        mov ax, 3523h
        int 21h
        cmp bx, [vector_before]
        jne .moved
        mov ax, es
        cmp ax, [vector_before + 2]
        jne .moved
        print vector_ok
        jmp .memory
.moved: print vector_moved
.memory:
        mov bx, 0FFFFh
        dos 48h
        cmp bx, [free_before]
        jne .kept
        print memory_ok
        exit 0
.kept:  print memory_kept
        exit 0
.failed:
        push ax
        print error
        pop ax
        call print_hex_word
        print extended
        xor bx, bx
        dos 59h
        xor cl, cl                      ; CH is the locus; CL is not 59h's
        push cx
        push bx
        call print_hex_word
        putc ' '
        pop ax
        call print_hex_word
        putc ' '
        pop ax
        call print_hex_word
        exit 1

        hex_word_routine

regs_ok:        db 'regs ok$'
regs_lost:      db 'regs lost$'
rc:             db ' rc=$'
vector_ok:      db ' vec ok$'
vector_moved:   db ' vec moved$'
memory_ok:      db ' mem ok$'
memory_kept:    db ' mem kept$'
error:          db 'err=$'
extended:       db ' ext=$'
tail:           db 12, ' from parent', 13
block:          dw 0, tail, 0, 5Ch, 0, 6Ch, 0
sp_before:      dw 0
free_before:    dw 0
vector_before:  dd 0
child:          times 80 db 0
