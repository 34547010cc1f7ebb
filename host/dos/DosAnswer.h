#pragma once
// How a DOS function returns to its caller: CF clear (with AX set, for those that
// answer in it), or CF set with the error in AX.

#include "host/dos/Kernel.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {

inline DosOutcome failWith(Registers& regs, DosError error) {
  fail(regs, error);
  return DosOutcome::resume;
}

inline DosOutcome succeeded(Registers& regs) {
  succeed(regs);
  return DosOutcome::resume;
}

inline DosOutcome succeedWith(Registers& regs, uint16_t ax) {
  regs.ax() = ax;
  return succeeded(regs);
}

}  // namespace rts86::host
