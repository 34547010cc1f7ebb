// Allocating, freeing and resizing memory blocks of the arena.

#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {

DosOutcome allocateMemory(Kernel& kernel, Registers& regs) {
  const ArenaResult result = kernel.arena().allocate(
      regs.bx(), kernel.currentProcess(), fitStrategy(kernel.system().allocationStrategy));
  if (result.ok()) {
    regs.ax() = result.segment;
    succeed(regs);
  } else {
    fail(regs, result.error);
    regs.bx() = result.largest;
  }
  return DosOutcome::resume;
}

DosOutcome freeMemory(Kernel& kernel, Registers& regs) {
  const DosError error = kernel.arena().release(regs.es());
  if (error == DosError::none) {
    succeed(regs);
  } else {
    fail(regs, error);
  }
  return DosOutcome::resume;
}

DosOutcome resizeMemory(Kernel& kernel, Registers& regs) {
  const ArenaResult result = kernel.arena().resize(regs.es(), regs.bx());
  if (result.ok()) {
    succeed(regs);
    return DosOutcome::resume;
  }
  fail(regs, result.error);
  if (result.error == DosError::insufficientMemory) regs.bx() = result.largest;
  return DosOutcome::resume;
}

}  // namespace rts86::host
