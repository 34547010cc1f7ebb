/* A child for runchild: prints its arguments and ends with return code 7. */
#include <stdio.h>

int main(int argc, char **argv) {
  int i;
  printf("child:");
  for (i = 1; i < argc; ++i) printf(" %s", argv[i]);
  putchar('\n');
  return 7;
}
