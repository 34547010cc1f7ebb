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

/* Calls AX with DS:DX the name `text` (in `name`, which may also be filled by hand)
   and CX. */
char name[300];

int named(ax, text, cx)
unsigned ax;
char *text;
unsigned cx;
{
  strcpy(name, text);
  rax = ax;
  rcx = cx;
  rdx = (unsigned)name;
  return call21();
}
