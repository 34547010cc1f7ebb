/* Tries every way out of its drive's folder; prints what DOS answered to each. */
#include <stdio.h>
#include "dos21.h"

char name2[80];

char *escapes[] = {
  "..\\..\\outside\\secret.txt", "C:\\..\\outside\\secret.txt", "\\..\\..\\..\\etc\\passwd",
  "OUT\\SECRET.TXT", "SECRET.TXT", "PASSWD", "LOOP", "C:/../outside/secret.txt",
  "/etc/passwd", "A\001B.TXT", "A|B", 0
};

int main()
{
  int i, fd;
  char buffer[8];
  for (i = 0; escapes[i]; ++i) {
    fd = named(0x3D00, escapes[i], 0);
    printf("open %s: %d", escapes[i], fd);
    if (fd > 0) {
      rax = 0x3F00; rbx = fd; rcx = 6; rdx = (unsigned)buffer;
      buffer[call21() > 0 ? rax : 0] = 0;
      printf(" read '%s'", buffer);
    }
    printf("\n");
  }
  printf("create outside %d\n", named(0x3C00, "..\\..\\ESCAPED.TXT", 0));
  printf("create through link %d\n", named(0x3C00, "OUT\\NEW.TXT", 0));
  printf("create over link %d\n", named(0x3C00, "SECRET.TXT", 0));
  printf("mkdir through link %d\n", named(0x3900, "OUT\\DIR", 0));
  printf("chdir through link %d\n", named(0x3B00, "OUT", 0));
  printf("delete through link %d\n", named(0x4100, "OUT\\SECRET.TXT", 0));
  printf("attributes through link %d\n", named(0x4300, "OUT\\SECRET.TXT", 0));
  printf("find through link %d\n", named(0x4E00, "OUT\\*.*", 0x16));
  strcpy(name2, "OUT\\MOVED.TXT");
  rdi = (unsigned)name2;
  named(0x3C00, "MINE.TXT", 0);
  printf("rename through link %d\n", named(0x5600, "MINE.TXT", 0));
  memset(name, 'A', 250);
  name[250] = 0;
  rax = 0x3D00; rdx = (unsigned)name;
  printf("long name %d\n", call21());
  return 0;
}
