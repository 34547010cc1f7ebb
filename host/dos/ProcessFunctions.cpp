// Ending a program and asking how the last one ended.

#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {

DosOutcome endProgram(Kernel& kernel, Registers&) {
  kernel.endProcess(EndCause::exit, 0);
  return DosOutcome::ended;
}

DosOutcome terminateProgram(Kernel& kernel, Registers& regs) {
  kernel.endProcess(EndCause::exit, al(regs));
  return DosOutcome::ended;
}

DosOutcome returnCode(Kernel& kernel, Registers& regs) {
  regs.ax() = kernel.takeReturnCode();
  return DosOutcome::resume;
}

}  // namespace rts86::host
