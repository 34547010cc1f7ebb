// Shifts and rotates: D0h-D3h (by 1 and by CL) and the 80186's C0h, C1h (by an
// immediate byte). The count is used whole, as on the 8086 (not reduced to five bits); a
// count of 0 changes nothing, flags included.
//
// Flags. Rotates change CF and OF only; shifts set SF, ZF, PF from the result. OF is
// defined for a count of 1; for other counts this processor computes it by the same rule
// from the final result (ROL, RCL, SHL: top bit xor CF; ROR, RCR, SHR: top two bits
// xored; SAR: 0). AF is undefined after a shift; this processor clears it. /6 is the
// 8086's alias of SHL.

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"
#include "host/cpu/ShiftRotate.h"

namespace rts86::host {
namespace {

enum class CountFrom : uint8_t { One, Cl, Immediate };

template <typename T, CountFrom From>
uint16_t shiftGroup(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  unsigned count = 1;
  if constexpr (From == CountFrom::Cl) count = reg8(c, REG_CX);
  if constexpr (From == CountFrom::Immediate) count = fetch8(c, ip);
  writeRm<T>(c, m, shiftRotate<T>(c, m.reg, readRm<T>(c, m), count));
  return ip;
}

}  // namespace

void installShiftOps(OpcodeTable& t) {
  t[0xD0] = shiftGroup<uint8_t, CountFrom::One>;
  t[0xD1] = shiftGroup<uint16_t, CountFrom::One>;
  t[0xD2] = shiftGroup<uint8_t, CountFrom::Cl>;
  t[0xD3] = shiftGroup<uint16_t, CountFrom::Cl>;
  t[0xC0] = shiftGroup<uint8_t, CountFrom::Immediate>;
  t[0xC1] = shiftGroup<uint16_t, CountFrom::Immediate>;
}

}  // namespace rts86::host
