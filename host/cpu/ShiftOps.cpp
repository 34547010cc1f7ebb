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

namespace rts86::host {
namespace {

template <typename T>
RTS86_ALWAYS_INLINE uint32_t topBit(uint32_t v) {
  return (v >> (kBits<T> - 1)) & 1u;
}

template <typename T>
RTS86_ALWAYS_INLINE void setCfOf(CpuCore& c, uint32_t cf, uint32_t of) {
  setArith(c, flag::CF | flag::OF, static_cast<uint16_t>(cf | (of << 11)));
}

template <typename T>
RTS86_ALWAYS_INLINE void setShiftFlags(CpuCore& c, T res, uint32_t cf, uint32_t of) {
  setArith(c, static_cast<uint16_t>(szpFlags(res) | cf | (of << 11)));
}

template <typename T>
T shiftRotate(CpuCore& c, unsigned op, T value, unsigned count) {
  if (count == 0) return value;
  constexpr unsigned bits = kBits<T>;
  constexpr uint32_t mask = (1u << bits) - 1;
  const uint32_t x = value;
  const uint32_t cfIn = c.arith & flag::CF;
  uint32_t r;
  switch (op & 7u) {
    case 0: {  // ROL
      const unsigned n = count % bits;
      r = ((x << n) | (x >> ((bits - n) % bits))) & mask;
      const uint32_t cf = r & 1u;
      setCfOf<T>(c, cf, topBit<T>(r) ^ cf);
      return static_cast<T>(r);
    }
    case 1: {  // ROR
      const unsigned n = count % bits;
      r = ((x >> n) | (x << ((bits - n) % bits))) & mask;
      setCfOf<T>(c, topBit<T>(r), topBit<T>(r) ^ topBit<T>(r << 1));
      return static_cast<T>(r);
    }
    case 2: {  // RCL: a rotate of bits + 1 bits through CF
      const unsigned n = count % (bits + 1);
      const uint64_t wide = (uint64_t{cfIn} << bits) | x;
      const uint64_t rot = ((wide << n) | (wide >> ((bits + 1 - n) % (bits + 1))));
      r = static_cast<uint32_t>(rot) & mask;
      const uint32_t cf = static_cast<uint32_t>(rot >> bits) & 1u;
      setCfOf<T>(c, cf, topBit<T>(r) ^ cf);
      return static_cast<T>(r);
    }
    case 3: {  // RCR
      const unsigned n = count % (bits + 1);
      const uint64_t wide = (uint64_t{cfIn} << bits) | x;
      const uint64_t rot = ((wide >> n) | (wide << ((bits + 1 - n) % (bits + 1))));
      r = static_cast<uint32_t>(rot) & mask;
      const uint32_t cf = static_cast<uint32_t>(rot >> bits) & 1u;
      setCfOf<T>(c, cf, topBit<T>(r) ^ topBit<T>(r << 1));
      return static_cast<T>(r);
    }
    case 5: {  // SHR
      const uint32_t cf = count <= bits ? (x >> (count - 1)) & 1u : 0u;
      r = count < bits ? x >> count : 0u;
      setShiftFlags<T>(c, static_cast<T>(r), cf, topBit<T>(r) ^ topBit<T>(r << 1));
      return static_cast<T>(r);
    }
    case 7: {  // SAR
      const int32_t sx = topBit<T>(x) ? static_cast<int32_t>(x | ~mask) : static_cast<int32_t>(x);
      const unsigned n = count < bits ? count : bits;
      const uint32_t cf = static_cast<uint32_t>(sx >> (n - 1)) & 1u;
      r = static_cast<uint32_t>(sx >> n) & mask;
      setShiftFlags<T>(c, static_cast<T>(r), cf, 0);
      return static_cast<T>(r);
    }
    default: {  // 4 SHL/SAL, 6 its alias
      const uint32_t cf = count <= bits ? (x >> (bits - count)) & 1u : 0u;
      r = count < bits ? (x << count) & mask : 0u;
      setShiftFlags<T>(c, static_cast<T>(r), cf, topBit<T>(r) ^ cf);
      return static_cast<T>(r);
    }
  }
}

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
