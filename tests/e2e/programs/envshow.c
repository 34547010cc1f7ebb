/* Prints the environment DOS gave it, one variable a line, then its own name from the
   environment's end and its arguments, as a C program of the time finds them (this C
   library reads neither for it); ends with return code 3. */
#include <stdio.h>
#include <bios.h>

int int86(int vector, union REGS *in, union REGS *out);

static unsigned peekAt(unsigned segment, unsigned offset) {
  __set_es(segment);
  return __peek_es(offset) & 0xFF;
}

int main(int argc, char **argv) {
  union REGS regs;
  unsigned psp, env, at, c;
  int i;
  regs.h.ah = 0x62;
  int86(0x21, &regs, &regs);
  psp = regs.x.bx;
  env = peekAt(psp, 0x2C) | (peekAt(psp, 0x2D) << 8);
  for (at = 0; peekAt(env, at) != 0; ++at) {
    while ((c = peekAt(env, at)) != 0) {
      putchar(c);
      ++at;
    }
    putchar('\n');
  }
  printf("program: ");
  for (at += 3; (c = peekAt(env, at)) != 0; ++at) putchar(c);
  printf("\nargs:");
  for (i = 1; i < argc; ++i) printf(" %s", argv[i]);
  putchar('\n');
  return 3;
}
