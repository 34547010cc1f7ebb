// Ending a program, keeping it resident, asking how the last one ended, and the
// running program's prefix.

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

DosOutcome keepProcess(Kernel& kernel, Registers& regs) {
  kernel.keepResident(kernel.currentProcess(), regs.dx(), al(regs));
  return DosOutcome::ended;
}

DosOutcome setProcess(Kernel& kernel, Registers& regs) {
  kernel.setCurrentProcess(regs.bx());
  return DosOutcome::resume;
}

DosOutcome getProcess(Kernel& kernel, Registers& regs) {
  regs.bx() = kernel.currentProcess();
  return DosOutcome::resume;
}

DosOutcome returnCode(Kernel& kernel, Registers& regs) {
  regs.ax() = kernel.takeReturnCode();
  return DosOutcome::resume;
}

}  // namespace rts86::host
