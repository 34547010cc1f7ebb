// Reading and writing handles. Handles 0 to 2 (standard input, output, error) are the
// console; no handle reaches a host file.

#include <algorithm>
#include <string>

#include "host/dos/ConsoleLine.h"
#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint16_t STANDARD_HANDLES = 3;
// A line read from the console handle: up to 126 characters, then CR LF.
constexpr uint8_t CONSOLE_LINE_CAPACITY = 127;
constexpr uint8_t LF = 0x0A;

bool isConsole(uint16_t handle) {
  return handle < STANDARD_HANDLES;
}

}  // namespace

DosOutcome readHandle(Kernel& kernel, Registers& regs) {
  if (!isConsole(regs.bx())) {
    fail(regs, DosError::invalidHandle);
    return DosOutcome::resume;
  }
  std::string& pending = kernel.pendingConsoleInput();
  if (regs.cx() != 0 && pending.empty()) {
    std::string line;
    const DosOutcome outcome = readConsoleLine(kernel, CONSOLE_LINE_CAPACITY, line);
    if (outcome != DosOutcome::resume) return outcome;
    kernel.write(LF);
    pending = line + "\r\n";
  }
  const auto count = static_cast<uint16_t>(std::min<size_t>(regs.cx(), pending.size()));
  for (uint16_t i = 0; i < count; ++i) {
    kernel.memory().write8(regs.ds(), static_cast<uint16_t>(regs.dx() + i),
                           static_cast<uint8_t>(pending[i]));
  }
  pending.erase(0, count);
  regs.ax() = count;
  succeed(regs);
  return DosOutcome::resume;
}

DosOutcome writeHandle(Kernel& kernel, Registers& regs) {
  if (!isConsole(regs.bx())) {
    fail(regs, DosError::invalidHandle);
    return DosOutcome::resume;
  }
  if (kernel.takeWaitingBreak()) return DosOutcome::ctrlBreak;
  for (uint16_t i = 0; i < regs.cx(); ++i) {
    kernel.write(kernel.memory().read8(regs.ds(), static_cast<uint16_t>(regs.dx() + i)));
  }
  regs.ax() = regs.cx();
  succeed(regs);
  return DosOutcome::resume;
}

}  // namespace rts86::host
