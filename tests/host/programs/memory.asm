; Shrinks its own block, allocates, grows, frees; asks for more than there is and frees
; a segment that is no block. Return code 0 when every step answered as DOS does, else
; the number of the step.
%include "dos.inc"
        org 100h
        mov sp, 0FFFEh
        mov bx, 1000h                   ; 1: the program keeps 64 KiB
        mov ah, 4Ah
        int 21h
        jc .fail1
        mov bx, 100h                    ; 2: a block of 4 KiB after it
        dos 48h
        jc .fail2
        mov es, ax
        mov word [es:0], 0ABCDh
        mov bx, 200h                    ; 3: grown to 8 KiB
        dos 4Ah
        jc .fail3
        cmp word [es:0], 0ABCDh
        jne .fail3
        dos 49h                         ; 4: freed
        jc .fail4
        mov bx, 0FFFFh                  ; 5: more than there is: error 8, BX the room
        dos 48h
        jnc .fail5
        cmp ax, 8
        jne .fail5
        or bx, bx
        jz .fail5
        mov [largest], bx
        mov bx, [largest]               ; 6: exactly the room there is
        dos 48h
        jc .fail6
        mov es, ax
        dos 49h
        jc .fail6
        mov ax, cs                      ; 7: the prefix + 1 is no block: error 9
        inc ax
        mov es, ax
        dos 49h
        jnc .fail7
        cmp ax, 9
        jne .fail7
        exit 0
.fail1: exit 1
.fail2: exit 2
.fail3: exit 3
.fail4: exit 4
.fail5: exit 5
.fail6: exit 6
.fail7: exit 7
largest: dw 0
