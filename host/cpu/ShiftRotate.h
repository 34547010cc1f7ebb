#pragma once
// The shifts and rotates of the D0h-D3h, C0h, C1h groups on a value (see ShiftOps.cpp for
// their flags); shared by the interpreter and the decoded handlers.

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"

namespace rts86::host {

// The operations in the order of their reg field; Sal (/6) is the 8086's alias of Shl.
enum class ShiftOp : uint8_t { Rol, Ror, Rcl, Rcr, Shl, Shr, Sal, Sar };

constexpr bool isRotate(ShiftOp op) {
  return op == ShiftOp::Rol || op == ShiftOp::Ror || op == ShiftOp::Rcl || op == ShiftOp::Rcr;
}

namespace shift_detail {

template <typename T>
RTS86_ALWAYS_INLINE uint32_t topBit(uint32_t v) {
  return (v >> (kBits<T> - 1)) & 1u;
}

}  // namespace shift_detail

// Operation Op on `value` by `count`, which is not 0 (used whole); sets the flags Out
// asks for. A rotate writes CF and OF, a shift all six (see Computed for Carry).
template <ShiftOp Op, typename T, Computed Out = Computed::All>
RTS86_ALWAYS_INLINE T shiftBy(CpuCore& c, T value, unsigned count) {
  using namespace shift_detail;
  constexpr unsigned bits = kBits<T>;
  constexpr uint32_t mask = (1u << bits) - 1;
  const uint32_t x = value;
  uint32_t r = 0, cf = 0, of = 0;
  if constexpr (Op == ShiftOp::Rol) {
    const unsigned n = count % bits;
    r = ((x << n) | (x >> ((bits - n) % bits))) & mask;
    cf = r & 1u;
    of = topBit<T>(r) ^ cf;
  } else if constexpr (Op == ShiftOp::Ror) {
    const unsigned n = count % bits;
    r = ((x >> n) | (x << ((bits - n) % bits))) & mask;
    cf = topBit<T>(r);
    of = topBit<T>(r) ^ topBit<T>(r << 1);
  } else if constexpr (Op == ShiftOp::Rcl || Op == ShiftOp::Rcr) {
    // A rotate of bits + 1 bits through CF.
    const unsigned n = count % (bits + 1);
    const uint64_t wide = (uint64_t{c.arith} & flag::CF) << bits | x;
    const uint64_t rot = Op == ShiftOp::Rcl ? (wide << n) | (wide >> ((bits + 1 - n) % (bits + 1)))
                                            : (wide >> n) | (wide << ((bits + 1 - n) % (bits + 1)));
    r = static_cast<uint32_t>(rot) & mask;
    cf = static_cast<uint32_t>(rot >> bits) & 1u;
    of = Op == ShiftOp::Rcl ? topBit<T>(r) ^ cf : topBit<T>(r) ^ topBit<T>(r << 1);
  } else if constexpr (Op == ShiftOp::Shr) {
    cf = count <= bits ? (x >> (count - 1)) & 1u : 0u;
    r = count < bits ? x >> count : 0u;
    of = topBit<T>(r) ^ topBit<T>(r << 1);
  } else if constexpr (Op == ShiftOp::Sar) {
    const int32_t sx = topBit<T>(x) ? static_cast<int32_t>(x | ~mask) : static_cast<int32_t>(x);
    const unsigned n = count < bits ? count : bits;
    cf = static_cast<uint32_t>(sx >> (n - 1)) & 1u;
    r = static_cast<uint32_t>(sx >> n) & mask;
  } else {  // Shl, Sal
    cf = count <= bits ? (x >> (bits - count)) & 1u : 0u;
    r = count < bits ? (x << count) & mask : 0u;
    of = topBit<T>(r) ^ cf;
  }
  if constexpr (Out == Computed::All) {
    if constexpr (isRotate(Op)) {
      setArith(c, flag::CF | flag::OF, static_cast<uint16_t>(cf | (of << 11)));
    } else {
      setArith(c, static_cast<uint16_t>(szpFlags(static_cast<T>(r)) | cf | (of << 11)));
    }
  } else if constexpr (Out == Computed::Carry) {
    if constexpr (isRotate(Op)) {
      setArith(c, flag::CF, static_cast<uint16_t>(cf));
    } else {
      setArith(c, static_cast<uint16_t>(cf));
    }
  }
  return static_cast<T>(r);
}

// Operation `op` (the reg field) on `value` by `count` (used whole; 0 changes nothing).
template <typename T>
RTS86_ALWAYS_INLINE T shiftRotate(CpuCore& c, unsigned op, T value, unsigned count) {
  if (count == 0) return value;
  switch (op & 7u) {
    case 0:
      return shiftBy<ShiftOp::Rol, T>(c, value, count);
    case 1:
      return shiftBy<ShiftOp::Ror, T>(c, value, count);
    case 2:
      return shiftBy<ShiftOp::Rcl, T>(c, value, count);
    case 3:
      return shiftBy<ShiftOp::Rcr, T>(c, value, count);
    case 5:
      return shiftBy<ShiftOp::Shr, T>(c, value, count);
    case 7:
      return shiftBy<ShiftOp::Sar, T>(c, value, count);
    default:  // 4 SHL, 6 its alias
      return shiftBy<ShiftOp::Shl, T>(c, value, count);
  }
}

}  // namespace rts86::host
