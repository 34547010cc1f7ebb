; What envshow.c prints, for a build without a DOS C compiler: the environment's
; variables a line each, "program: " and the name at the environment's end, "args:" and
; the command tail; return code 3.
        org 100h
        mov es, [2Ch]
        xor di, di
.variable:
        cmp byte [es:di], 0
        je .strings_end
.character:
        mov dl, [es:di]
        inc di
        or dl, dl
        jz .line_end
        mov ah, 02h
        int 21h
        jmp .character
.line_end:
        call new_line
        jmp .variable
.strings_end:
        mov dx, program
        mov ah, 09h
        int 21h
        add di, 3                       ; the empty string, the count
.name:  mov dl, [es:di]
        or dl, dl
        jz .named
        mov ah, 02h
        int 21h
        inc di
        jmp .name
.named: call new_line
        mov dx, args
        mov ah, 09h
        int 21h
        mov bx, 1
        xor ch, ch
        mov cl, [80h]
        mov dx, 81h
        mov ah, 40h
        int 21h
        call new_line
        mov ax, 4C03h
        int 21h

new_line:
        mov dl, 13
        mov ah, 02h
        int 21h
        mov dl, 10
        mov ah, 02h
        int 21h
        ret

program: db 'program: $'
args:    db 'args:$'
