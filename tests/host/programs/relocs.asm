; An MZ .EXE laid by hand: header, relocation table, two code segments and a data
; segment; the stack lies past the file, in the memory the header asks for. Every
; segment starts at a paragraph; offsets inside one are taken from its first label.
bits 16

%define CODE(label)  ((label) - code_start)
%define CODE2(label) ((label) - code2_start)
%define DATA(label)  ((label) - data_start)
%define PARAGRAPH(label) (((label) - code_start) / 16)

header_start:
        db 'MZ'
        dw (image_end - header_start) % 512         ; bytes in the last page
        dw (image_end - header_start + 511) / 512   ; pages
        dw (relocations_end - relocations) / 4
        dw (code_start - header_start) / 16         ; header paragraphs
        dw 0x0020                                   ; extra paragraphs needed: the stack
        dw 0xFFFF                                   ; extra paragraphs wanted
        dw PARAGRAPH(image_end)                     ; SS, relative to the load segment
        dw 0x0200                                   ; SP
        dw 0                                        ; checksum
        dw CODE(main)                               ; IP
        dw 0                                        ; CS, relative
        dw relocations - header_start               ; the relocation table
        dw 0                                        ; overlay number
relocations:
        dw CODE(fix_data) + 1, 0                    ; mov ax, DATA
        dw DATA(far_target) + 2, PARAGRAPH(data_start)  ; the far pointer's segment
relocations_end:
        align 16, db 0

code_start:
main:
fix_data:
        mov ax, PARAGRAPH(data_start)       ; relocated: DATA's segment
        mov ds, ax
        mov dx, DATA(message)
        mov ah, 9
        int 21h
        call far [DATA(far_target)]
        ; SS is the load segment + PARAGRAPH(image_end), SP as the header says
        mov ax, ss
        mov bx, ds
        sub ax, bx
        cmp ax, PARAGRAPH(image_end) - PARAGRAPH(data_start)
        jne .wrong
        cmp sp, 0x0200
        jne .wrong
        mov ax, 4C07h
        int 21h
.wrong:
        mov ax, 4C01h
        int 21h
        align 16, db 0

code2_start:
far_proc:
        mov dx, DATA(far_message)
        mov ah, 9
        int 21h
        retf
        align 16, db 0

data_start:
message:     db 'relocated', 13, 10, '$'
far_message: db 'far call', 13, 10, '$'
far_target:  dw CODE2(far_proc), PARAGRAPH(code2_start)   ; relocated segment
        align 16, db 0
image_end:
