// The settings programs read and change: the Ctrl-C check (33h), the verify flag (2Eh,
// 54h), the switch character (37h), the allocation strategy (58h).

#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint8_t INVALID_SUBFUNCTION = 0xFF;  // 33h and 37h answer so in AL
constexpr uint8_t BOOT_DRIVE_C = 3;
// 37h AL = 02h: device names need no \DEV\ before them.
constexpr uint8_t DEVICES_ANYWHERE = 0xFF;
// 58h: the strategy's fit (0 to 2), and the upper-memory bits DOS 5 adds to it.
constexpr uint16_t FIT_MASK = 0x003F;
constexpr uint16_t UPPER_MEMORY_BITS = 0x00C0;
constexpr uint16_t HIGHEST_FIT = 2;

}  // namespace

FitStrategy fitStrategy(uint16_t allocationStrategy) {
  const uint16_t fit = allocationStrategy & FIT_MASK;
  return fit >= HIGHEST_FIT ? FitStrategy::last : static_cast<FitStrategy>(fit);
}

DosOutcome breakCheck(Kernel& kernel, Registers& regs) {
  SystemState& system = kernel.system();
  switch (al(regs)) {
    case 0x00:
      setLow(regs.dx(), system.breakChecking ? 1 : 0);
      break;
    case 0x01:
      system.breakChecking = dl(regs) != 0;
      break;
    case 0x02: {
      const bool was = system.breakChecking;
      system.breakChecking = dl(regs) != 0;
      setLow(regs.dx(), was ? 1 : 0);
      break;
    }
    case 0x05:
      setLow(regs.dx(), BOOT_DRIVE_C);
      break;
    case 0x06:  // the true version: 5.00, revision 0, DOS not in the high memory area
      regs.bx() = makeWord(DOS_VERSION_MINOR, DOS_VERSION_MAJOR);
      regs.dx() = 0;
      break;
    default:
      setAl(regs, INVALID_SUBFUNCTION);
      break;
  }
  return DosOutcome::resume;
}

DosOutcome setVerify(Kernel& kernel, Registers& regs) {
  kernel.system().verify = al(regs) != 0;
  return DosOutcome::resume;
}

DosOutcome getVerify(Kernel& kernel, Registers& regs) {
  setAl(regs, kernel.system().verify ? 1 : 0);
  return DosOutcome::resume;
}

DosOutcome switchCharacter(Kernel& kernel, Registers& regs) {
  switch (al(regs)) {
    case 0x00:
      setLow(regs.dx(), kernel.system().switchCharacter);
      setAl(regs, 0);
      break;
    case 0x01:
      kernel.system().switchCharacter = dl(regs);
      setAl(regs, 0);
      break;
    case 0x02:
      setLow(regs.dx(), DEVICES_ANYWHERE);
      setAl(regs, 0);
      break;
    case 0x03:
      setAl(regs, 0);
      break;
    default:
      setAl(regs, INVALID_SUBFUNCTION);
      break;
  }
  return DosOutcome::resume;
}

DosOutcome allocationStrategy(Kernel& kernel, Registers& regs) {
  SystemState& system = kernel.system();
  switch (al(regs)) {
    case 0x00:
      regs.ax() = system.allocationStrategy;
      succeed(regs);
      return DosOutcome::resume;
    case 0x01: {
      const uint16_t wanted = regs.bx();
      if ((wanted & ~(FIT_MASK | UPPER_MEMORY_BITS)) != 0 || (wanted & FIT_MASK) > HIGHEST_FIT) {
        fail(regs, DosError::invalidFunction);
        return DosOutcome::resume;
      }
      system.allocationStrategy = wanted;
      succeed(regs);
      return DosOutcome::resume;
    }
    case 0x02:  // upper memory is not linked: there is none
      setAl(regs, 0);
      succeed(regs);
      return DosOutcome::resume;
    case 0x03:
      if (regs.bx() == 0) {
        succeed(regs);
      } else {
        fail(regs, DosError::invalidFunction);
      }
      return DosOutcome::resume;
    default:
      fail(regs, DosError::invalidFunction);
      return DosOutcome::resume;
  }
}

}  // namespace rts86::host
