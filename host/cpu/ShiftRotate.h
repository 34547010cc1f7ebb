#pragma once
// The shifts and rotates of the D0h-D3h, C0h, C1h groups on a value (see ShiftOps.cpp for
// their flags); shared by the interpreter and the decoded handlers.

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace shift_detail {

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

}  // namespace shift_detail

// Operation `op` (the reg field) on `value` by `count` (used whole; 0 changes nothing).
template <typename T>
RTS86_ALWAYS_INLINE T shiftRotate(CpuCore& c, unsigned op, T value, unsigned count) {
  using namespace shift_detail;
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

}  // namespace rts86::host
