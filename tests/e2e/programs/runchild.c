/* Runs the program its first argument names (DOS function 4Bh) with the tail " from C",
   then prints how it ended (function 4Dh): "ended: XXXX", or "not run: error N". Its
   own return code is the child's. */
#include <stdio.h>
#include <bios.h>

int int86(int vector, union REGS *in, union REGS *out);
int int86x(int vector, union REGS *in, union REGS *out, struct SREGS *segs);
int segread(struct SREGS *segs);

struct ExecBlock {
  unsigned environment;
  unsigned tailOffset, tailSegment;
  unsigned fcb1Offset, fcb1Segment;
  unsigned fcb2Offset, fcb2Segment;
};

static char tail[] = "\007 from C\r";
static char fcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

int main(int argc, char **argv) {
  union REGS regs;
  struct SREGS segs;
  struct ExecBlock block;
  if (argc < 2) {
    printf("usage: runchild PROGRAM\n");
    return 1;
  }
  segread(&segs);
  block.environment = 0;
  block.tailOffset = (unsigned)tail;
  block.tailSegment = segs.ds;
  block.fcb1Offset = block.fcb2Offset = (unsigned)fcb;
  block.fcb1Segment = block.fcb2Segment = segs.ds;
  regs.x.ax = 0x4B00;
  regs.x.dx = (unsigned)argv[1];
  regs.x.bx = (unsigned)&block;
  segs.es = segs.ds;
  int86x(0x21, &regs, &regs, &segs);
  if (regs.x.cflag) {
    printf("not run: error %u\n", regs.x.ax);
    return 1;
  }
  regs.h.ah = 0x4D;
  int86(0x21, &regs, &regs);
  printf("ended: %04x\n", regs.x.ax);
  return regs.h.al;
}
