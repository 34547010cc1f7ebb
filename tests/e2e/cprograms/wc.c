/* A filter: counts the lines, words and bytes of its standard input to its end. */
#include <stdio.h>

int main()
{
  long lines = 0, words = 0, bytes = 0;
  int c, inWord = 0;
  while ((c = getchar()) != EOF) {
    ++bytes;
    if (c == '\n') ++lines;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      inWord = 0;
    } else if (!inWord) {
      inWord = 1;
      ++words;
    }
  }
  printf("%ld %ld %ld\n", lines, words, bytes);
  fprintf(stderr, "counted\n");
  return 0;
}
