// Function 29h: parsing a file name at DS:SI into the FCB at ES:DI.

#include "host/dos/DosFunctions.h"
#include "host/dos/FcbName.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {

DosOutcome parseFileName(Kernel& kernel, Registers& regs) {
  const FcbParse parse = parseFcbName(kernel.memory(), regs.ds(), regs.si(), regs.es(), regs.di(),
                                      al(regs), driveExists, &kernel);
  regs.si() = parse.next;
  setAl(regs, parse.status);
  return DosOutcome::resume;
}

}  // namespace rts86::host
