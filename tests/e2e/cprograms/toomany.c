/* Opens one file until DOS has no handle left; tells how many it got. */
#include <stdio.h>
#include <fcntl.h>

int main()
{
  int count = 0, fd;
  close(creat("ONE.TXT", 0666));
  while ((fd = open("ONE.TXT", O_RDONLY)) >= 0) {
    if (count == 0) printf("first %d\n", fd);
    ++count;
  }
  printf("opened %d\n", count);
  return 0;
}
