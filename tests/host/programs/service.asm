; Calls the resident's service 43, which returns at once with AX = the caller's SI and
; SI = 2 x 43; DS, SP and the other registers come back unchanged. Return code 0 when
; they do, else the number of the check that failed.
%include "dos.inc"
        org 100h
        mov bx, 0B0B0h
        mov cx, 0C0C0h
        mov dx, 0D0D0h
        mov di, 0D1D1h
        mov bp, 0B1B1h
        mov si, 1234h
        mov [sp_before], sp
        mov ax, 0FF00h | 43             ; AH plays no part
        int 60h
        cmp ax, 1234h
        jne .fail1
        cmp si, 2 * 43
        jne .fail2
        mov ax, ds
        mov bx, cs
        cmp ax, bx
        jne .fail3
        cmp sp, [sp_before]
        jne .fail4
        cmp cx, 0C0C0h
        jne .fail5
        cmp dx, 0D0D0h
        jne .fail5
        cmp di, 0D1D1h
        jne .fail5
        cmp bp, 0B1B1h
        jne .fail5
        exit 0
.fail1: exit 1
.fail2: exit 2
.fail3: exit 3
.fail4: exit 4
.fail5: exit 5
sp_before: dw 0
