// The date and time (the host's clock as the programs have set it), the DOS version.

#include "host/dos/DosFunctions.h"
#include "host/dos/ProgramClock.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint8_t SET_DONE = 0x00;
constexpr uint8_t SET_INVALID = 0xFF;

// Moves the programs' clock so that, where it read `now`, it reads `wanted`.
void setClockTo(Kernel& kernel, const LocalTime& now, const LocalTime& wanted) {
  kernel.system().clockOffsetHundredths += hundredthsBetween(now, wanted);
}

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

DosOutcome setDate(Kernel& kernel, Registers& regs) {
  const uint16_t year = regs.cx();
  const uint8_t month = dh(regs);
  const uint8_t day = lowByte(regs.dx());
  if (!validDosDate(year, month, day)) {
    setAl(regs, SET_INVALID);
    return DosOutcome::resume;
  }
  const LocalTime now = kernel.now();
  LocalTime wanted = now;
  wanted.year = year;
  wanted.month = month;
  wanted.day = day;
  setClockTo(kernel, now, wanted);
  setAl(regs, SET_DONE);
  return DosOutcome::resume;
}

DosOutcome setTime(Kernel& kernel, Registers& regs) {
  const uint8_t hour = ch(regs);
  const uint8_t minute = cl(regs);
  const uint8_t second = dh(regs);
  const uint8_t hundredths = lowByte(regs.dx());
  if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) {
    setAl(regs, SET_INVALID);
    return DosOutcome::resume;
  }
  const LocalTime now = kernel.now();
  LocalTime wanted = now;
  wanted.hour = hour;
  wanted.minute = minute;
  wanted.second = second;
  wanted.hundredths = hundredths;
  setClockTo(kernel, now, wanted);
  setAl(regs, SET_DONE);
  return DosOutcome::resume;
}

DosOutcome dosVersion(Kernel&, Registers& regs) {
  regs.ax() = makeWord(DOS_VERSION_MINOR, DOS_VERSION_MAJOR);
  regs.bx() = 0;
  regs.cx() = 0;
  return DosOutcome::resume;
}

}  // namespace rts86::host
