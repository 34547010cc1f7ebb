/* Folders, find first and next, rename, attributes, dates and IOCTL, by DOS calls. */
#include <stdio.h>
#include "dos21.h"

char dta[43];
char name2[80];

void list(pattern, attributes)
char *pattern;
unsigned attributes;
{
  int result = named(0x4E00, pattern, attributes);
  printf("%s:", pattern);
  while (result >= 0) {
    printf(" %s%s", dta + 0x1E, (dta[0x15] & 0x10) ? "/" : "");
    rax = 0x4F00;
    result = call21();
  }
  printf(" (%d)\n", -result);
}

int handleCall(ax, bx)
unsigned ax, bx;
{
  rax = ax;
  rbx = bx;
  return call21();
}

int main()
{
  int fd;
  rax = 0x1A00;
  rdx = (unsigned)dta;
  call21();

  printf("mkdir %d\n", named(0x3900, "SUB", 0) >= 0);
  printf("mkdir again %d\n", named(0x3900, "sub", 0));
  fd = named(0x3C00, "SUB\\A.TXT", 0);
  handleCall(0x3E00, fd);
  fd = named(0x3C00, "B.DAT", 0);
  rcx = 3;
  rdx = (unsigned)"abc";
  handleCall(0x4000, fd);
  rcx = 0x6000;            /* 12:00:00 */
  rdx = (21 << 9) | (2 << 5) | 3;
  printf("set date %d\n", handleCall(0x5701, fd) >= 0);
  printf("ioctl file %04x\n", handleCall(0x4400, fd));
  handleCall(0x3E00, fd);
  list("*.*", 0x10);
  list("SUB\\*.*", 0x10);
  list("*.TXT", 0);

  strcpy(name2, "SUB\\C.DAT");
  rdi = (unsigned)name2;
  printf("rename %d\n", named(0x5600, "B.DAT", 0) >= 0);
  list("SUB\\?.*", 0);
  printf("size %u date %04x\n", *(unsigned *)(dta + 0x1A), *(unsigned *)(dta + 0x18));

  printf("read-only %d\n", named(0x4301, "SUB\\C.DAT", 1) >= 0);
  printf("attributes %02x\n", named(0x4300, "SUB\\C.DAT", 0) >= 0 ? rcx : 0xFF);
  printf("delete read-only %d\n", named(0x4100, "SUB\\C.DAT", 0));
  named(0x4301, "SUB\\C.DAT", 0);

  printf("chdir %d\n", named(0x3B00, "SUB", 0) >= 0);
  rdx = 0;
  rsi = (unsigned)name2;
  rax = 0x4700;
  call21();
  printf("cwd '%s'\n", name2);
  printf("rmdir current %d\n", named(0x3A00, "\\SUB", 0));
  named(0x3B00, "..", 0);
  printf("rmdir full %d\n", named(0x3A00, "SUB", 0));
  named(0x4100, "SUB\\A.TXT", 0);
  named(0x4100, "SUB\\C.DAT", 0);
  printf("rmdir empty %d\n", named(0x3A00, "SUB", 0) >= 0);

  printf("ioctl 0 %04x 1 %04x 2 %04x 3 %04x 4 %04x\n", handleCall(0x4400, 0),
         handleCall(0x4400, 1), handleCall(0x4400, 2), handleCall(0x4400, 3),
         handleCall(0x4400, 4));
  fd = named(0x3D02, "NUL", 0);
  printf("ioctl nul %04x\n", handleCall(0x4400, fd));
  printf("ioctl 02 %d\n", handleCall(0x4402, fd));
  rcx = 4;
  rdx = (unsigned)"gone";
  printf("nul took %d\n", handleCall(0x4000, fd));
  fd = named(0x3C00, "LPT1", 0);
  printf("ioctl lpt1 %04x\n", handleCall(0x4400, fd));
  fd = named(0x3C00, "COM1.DAT", 0);
  printf("ioctl com1 %04x\n", handleCall(0x4400, fd));
  fflush(stdout);
  fd = named(0x3D01, "CON.TXT", 0);
  rdx = (unsigned)"to con\r\n";
  rcx = 8;
  handleCall(0x4000, fd);
  return 0;
}
