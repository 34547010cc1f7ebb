/* DOS calls for programs of bcc -Md: the registers in and out, CF as the result. */
unsigned rax, rbx, rcx, rdx, rsi, rdi, rflags;

/* Calls interrupt 21h with the registers above (ES = DS); returns -AX on CF, else AX. */
int call21()
{
#asm
  push si
  push di
  mov ax, [_rax]
  mov bx, [_rbx]
  mov cx, [_rcx]
  mov dx, [_rdx]
  mov si, [_rsi]
  mov di, [_rdi]
  push ds
  pop es
  int $21
  mov [_rax], ax
  mov [_rbx], bx
  mov [_rcx], cx
  mov [_rdx], dx
  pushf
  pop ax
  mov [_rflags], ax
  pop di
  pop si
#endasm
  return (rflags & 1) ? -(int)rax : (int)rax;
}
