/* Works on files: creates, writes, reads back, seeks, deletes; tells what it saw. */
#include <stdio.h>
#include <fcntl.h>

int main(argc, argv)
int argc;
char **argv;
{
  char buffer[64];
  int fd, n;
  long at;
  FILE *f;

  fd = open("DATA.TXT", O_CREAT | O_TRUNC | O_WRONLY, 0666);
  printf("created %d\n", fd);
  n = write(fd, "0123456789", 10);
  printf("wrote %d\n", n);
  close(fd);

  fd = open("data.txt", O_RDONLY);
  at = lseek(fd, 4L, 0);
  n = read(fd, buffer, sizeof buffer);
  buffer[n > 0 ? n : 0] = 0;
  printf("at %ld read %d '%s'\n", at, n, buffer);
  at = lseek(fd, -3L, 2);
  n = read(fd, buffer, 2);
  buffer[n > 0 ? n : 0] = 0;
  printf("at %ld read '%s'\n", at, buffer);
  close(fd);

  f = fopen("LINES.TXT", "w");
  fprintf(f, "one\ntwo\n");
  fclose(f);
  f = fopen("lines.txt", "r");
  while (fgets(buffer, sizeof buffer, f)) printf("line %s", buffer);
  fclose(f);

  printf("missing %d\n", open("NOSUCH.TXT", O_RDONLY));
  printf("removed %d\n", unlink("DATA.TXT"));
  printf("removed again %d\n", unlink("DATA.TXT"));
  printf("isatty %d %d\n", isatty(0), isatty(1));
  fprintf(stderr, "to stderr\n");
  return 7;
}
