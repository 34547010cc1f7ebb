; dumps.com -- the register line and the memory dump. The program lays a pattern in
; segment B800h (bytes 00h, 01h, ... from offset 0, and F0h to FFh at FFF0h) and stops
; with DI = BEEFh.
;
;   1  PROGRAM dumps;
;   2  BEGIN
;   3    fill;
;   4    look;
;   5    EXIT(0)
;   6  END.

%include "rts86.inc"

        com_program

        program DUMPS, 2
        begin
          statement 3               ; fill
          mov ax, 0B800h
          mov es, ax
          xor di, di
          xor al, al
          mov cx, 200h
.fill:
          stosb
          inc al
          loop .fill
          mov di, 0FFF0h
          mov al, 0F0h
          mov cx, 10h
.top:
          stosb
          inc al
          loop .top
          mov di, 0BEEFh
          statement 4               ; look
          nop
          statement 5               ; EXIT(0)
          svc_exit 0
        endproc

        program_end
