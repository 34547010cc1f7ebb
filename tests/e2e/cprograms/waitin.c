/* Says it is ready, then reads its standard input to the end. */
#include <stdio.h>

int main()
{
  printf("ready\n");
  fflush(stdout);
  while (getchar() != EOF) {
  }
  return 0;
}
