// Setting and reading interrupt vectors, in the vector table at 0000:0000.

#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {

DosOutcome setVector(Kernel& kernel, Registers& regs) {
  const auto entry = static_cast<uint16_t>(al(regs) * 4);
  kernel.memory().write16(0, entry, regs.dx());
  kernel.memory().write16(0, static_cast<uint16_t>(entry + 2), regs.ds());
  return DosOutcome::resume;
}

DosOutcome getVector(Kernel& kernel, Registers& regs) {
  const auto entry = static_cast<uint16_t>(al(regs) * 4);
  regs.bx() = kernel.memory().read16(0, entry);
  regs.es() = kernel.memory().read16(0, static_cast<uint16_t>(entry + 2));
  return DosOutcome::resume;
}

}  // namespace rts86::host
