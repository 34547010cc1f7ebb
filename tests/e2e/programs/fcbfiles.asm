; A program in the manner of DOS 1: its files through FCBs alone. It takes the name its
; command line gives (the FCB at 5Ch that DOS fills), creates that file, writes two
; records of 16 bytes, reopens it and reads them back (random, then sequential),
; renames it to the same name with the extension BAK, finds it, then makes a file
; SCRATCH.TMP and deletes every *.TMP. Each step prints a line; a step that fails ends
; the program with its number as the return code.
        cpu 8086
        org 100h
RECORD  equ 16

; Ends the program with return code %1 unless AL is %2.
%macro expect_al 2
        cmp al, %2
        je %%ok
        mov al, %1
        jmp fail
%%ok:
%endmacro

        ; The PSP's FCB is copied before use: its record fields overlap the second FCB.
        mov si, 5Ch
        mov di, file
        mov cx, 12
        rep movsb
        mov dx, buffer
        mov ah, 1Ah             ; the DTA
        int 21h

        mov dx, file
        mov ah, 16h             ; create
        int 21h
        expect_al 1, 0
        mov word [file + 0Eh], RECORD
        mov byte [file + 20h], 0
        mov si, first
        call put_record
        mov si, second
        call put_record
        mov dx, file
        mov ah, 10h             ; close
        int 21h
        expect_al 3, 0
        mov dx, said_written
        call say

        mov dx, file
        mov ah, 0Fh             ; open
        int 21h
        expect_al 4, 0
        cmp word [file + 10h], 2 * RECORD   ; the size DOS filled in
        mov al, 5
        jne fail
        mov word [file + 0Eh], RECORD
        mov word [file + 21h], 1            ; random record 1
        mov word [file + 23h], 0
        mov dx, file
        mov ah, 21h             ; random read
        int 21h
        expect_al 6, 0
        call say_record
        mov byte [file + 20h], 0
        mov word [file + 0Ch], 0
        mov dx, file
        mov ah, 14h             ; sequential read
        int 21h
        expect_al 7, 0
        call say_record
        mov dx, file
        mov ah, 14h
        int 21h
        mov dx, file
        mov ah, 14h             ; past the end
        int 21h
        expect_al 8, 1
        mov dx, file
        mov ah, 10h
        int 21h

        ; Rename: the old name at 1, the new at 11h; '?' keeps the old character.
        mov si, file
        mov di, renaming
        mov cx, 12
        rep movsb
        mov dx, renaming
        mov ah, 17h
        int 21h
        expect_al 9, 0
        mov dx, backups
        mov ah, 11h             ; find first
        int 21h
        expect_al 10, 0
        mov byte [buffer + 12], '$'
        mov dx, said_found
        call say
        mov dx, buffer + 1      ; the name after the drive byte
        call say
        mov dx, line_end
        call say

        mov dx, scratch
        mov ah, 16h
        int 21h
        expect_al 11, 0
        mov dx, scratch
        mov ah, 10h
        int 21h
        mov dx, temporaries
        mov ah, 13h             ; delete
        int 21h
        expect_al 12, 0
        mov dx, temporaries
        mov ah, 11h
        int 21h
        expect_al 13, 0FFh
        mov dx, said_deleted
        call say
        mov ax, 4C00h
        int 21h

fail:   mov ah, 4Ch
        int 21h

; Writes the 16 bytes at SI as the next record.
put_record:
        mov di, buffer
        mov cx, RECORD
        rep movsb
        mov dx, file
        mov ah, 15h             ; sequential write
        int 21h
        expect_al 2, 0
        ret

say_record:
        mov byte [buffer + RECORD], '$'
        mov dx, buffer
        call say
        mov dx, line_end
say:    mov ah, 09h
        int 21h
        ret

first:        db 'the first record'
second:       db 'and the second.!'
said_written: db 'written', 13, 10, '$'
said_found:   db 'found $'
said_deleted: db 'deleted', 13, 10, '$'
line_end:     db 13, 10, '$'
renaming:     times 10h db 0
              db 0, '????????BAK'
              times 37 - 1Ch db 0
backups:      db 0, '????????BAK'
              times 25 db 0
scratch:      db 0, 'SCRATCH TMP'
              times 25 db 0
temporaries:  db 0, '????????TMP'
              times 25 db 0
file:         times 37 db 0
buffer:       times 130 db 0
