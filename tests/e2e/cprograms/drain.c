/* Takes its input while DOS says a character waits (0Bh), by direct console input
   (06h), and prints it in capitals: the polling loop of a program that must not wait. */
#include <stdio.h>
#include "dos21.h"

int waiting()
{
  rax = 0x0B00;
  call21();
  return (rax & 0xFF) != 0;
}

int main()
{
  int count = 0, c;
  while (waiting()) {
    rax = 0x0600;
    rdx = 0xFF;
    call21();
    c = rax & 0xFF;
    putchar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    ++count;
  }
  printf("[%d]\n", count);
  return 0;
}
