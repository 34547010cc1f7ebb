; Waits for the start of a vertical retrace on port 3DAh, as a program that avoids snow
; does, then stores "HELLO" (red on white) into the screen's memory at the top left and
; ends with the number of retrace waits it made (3).
        org 100h
        mov cx, 3
        mov dx, 3DAh
.frame: in al, dx               ; wait while a retrace is on
        test al, 8
        jnz .frame
.wait:  in al, dx               ; then for the next one to begin
        test al, 8
        jz .wait
        loop .frame
        mov ax, 0B800h
        mov es, ax
        xor di, di
        mov si, text
        mov ah, 74h
        mov cx, 5
.put:   lodsb
        stosw
        loop .put
        mov ax, 4C03h
        int 21h
text:   db 'HELLO'
