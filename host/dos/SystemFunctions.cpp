// The date and time of the host's clock, the DOS version.

#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint8_t VERSION_MAJOR = 5;
constexpr uint8_t VERSION_MINOR = 0;

}  // namespace

DosOutcome getDate(Kernel& kernel, Registers& regs) {
  const LocalTime now = kernel.now();
  regs.cx() = now.year;
  regs.dx() = makeWord(now.month, now.day);
  setAl(regs, now.weekday);
  return DosOutcome::resume;
}

DosOutcome getTime(Kernel& kernel, Registers& regs) {
  const LocalTime now = kernel.now();
  regs.cx() = makeWord(now.hour, now.minute);
  regs.dx() = makeWord(now.second, now.hundredths);
  return DosOutcome::resume;
}

DosOutcome dosVersion(Kernel&, Registers& regs) {
  regs.ax() = makeWord(VERSION_MINOR, VERSION_MAJOR);
  regs.bx() = 0;
  regs.cx() = 0;
  return DosOutcome::resume;
}

}  // namespace rts86::host
