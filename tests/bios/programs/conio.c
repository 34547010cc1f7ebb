/* The console routines of the C library: text through interrupt 10h, keys through 16h. */
#include <conio.h>

int main() {
  int waiting;
  int c;
  cputs("conio: ");
  waiting = kbhit();
  c = getch();
  cprintf("[%c %d]", c, waiting != 0);
  putch('!');
  return c;
}
