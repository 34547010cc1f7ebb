#pragma once
// Flag computation for the arithmetic and logic results, kept eagerly in CpuCore::arith.

#include <array>
#include <cstdint>

#include "host/cpu/CpuCore.h"

namespace rts86::host {

namespace detail {
constexpr std::array<uint8_t, 256> makeParityTable() {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned ones = 0;
    for (unsigned b = v; b != 0; b >>= 1) ones += b & 1u;
    t[v] = (ones % 2 == 0) ? static_cast<uint8_t>(flag::PF) : uint8_t{0};
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kParity = makeParityTable();
}  // namespace detail

template <typename T>
constexpr unsigned kBits = sizeof(T) * 8;

// The flags a specialised handler computes, as flag liveness asks: every flag the
// instruction writes (All), none (None), or CF alone (Carry). A Carry handler of an
// instruction that writes all six may leave any value in the other five, which no later
// instruction reads before they are written again.
enum class Computed : uint8_t { All, None, Carry };
template <typename T>
constexpr uint32_t kSign = 1u << (kBits<T> - 1);

// SF, ZF and PF of a result (PF from its low byte only, as on the 8086).
template <typename T>
RTS86_ALWAYS_INLINE uint16_t szpFlags(T r) {
  const uint32_t v = r;
  return static_cast<uint16_t>(detail::kParity[v & 0xFF] | ((v >> (kBits<T> - 8)) & flag::SF) |
                               (v == 0 ? flag::ZF : 0u));
}

// All six arithmetic flags at once: nothing is read, so no result waits on the last.
RTS86_ALWAYS_INLINE void setArith(CpuCore& c, uint16_t bits) {
  c.arith = bits;
}
// Some of the arithmetic flags (mask), the others kept.
RTS86_ALWAYS_INLINE void setArith(CpuCore& c, uint16_t mask, uint16_t bits) {
  c.arith = static_cast<uint16_t>((c.arith & ~mask) | bits);
}

// The six flags of a + b + carry and a - b - borrow (carry and borrow 0 or 1), as the
// 8086 defines them, computed portably.
template <typename T>
RTS86_ALWAYS_INLINE uint16_t addFlagsPortable(T a, T b, uint32_t carry) {
  const uint32_t r = uint32_t{a} + b + carry;
  return static_cast<uint16_t>(szpFlags(static_cast<T>(r)) | ((r >> kBits<T>)&1u) |
                               ((a ^ b ^ r) & flag::AF) |
                               ((((a ^ r) & (b ^ r)) >> (kBits<T> - 1) & 1u) << 11));
}
template <typename T>
RTS86_ALWAYS_INLINE uint16_t subFlagsPortable(T a, T b, uint32_t borrow) {
  const uint32_t r = uint32_t{a} - b - borrow;
  return static_cast<uint16_t>(szpFlags(static_cast<T>(r)) | ((r >> kBits<T>)&1u) |
                               ((a ^ b ^ r) & flag::AF) |
                               ((((a ^ b) & (a ^ r)) >> (kBits<T> - 1) & 1u) << 11));
}

#if defined(__x86_64__) && defined(__GNUC__)
// On an x86 host its own ADC and SBB compute the flags exactly as the 8086 defines them:
// LAHF takes SF ZF AF PF CF, SETO takes OF. A third of the cost of computing them.
#define RTS86_HOST_FLAGS 1

// LAHF's byte is taken whole: its bit 1, always set, comes with the six flags. Every reader
// of the arithmetic flags takes its bits by mask, and FLAGS keeps bit 1 set anyway. SETO
// puts OF in AL, which is moved to bit 3 and rotated with AH into place: AX is then the
// flags as arith keeps them, OF at bit 11.
#define RTS86_HOST_FLAGS_INTO_AX "\n\tlahf\n\tseto %%al\n\tshlb $3, %%al\n\trolw $8, %%ax"

// One host instruction `op` (add, sub, inc, dec, and with CF loaded from `carry` first,
// adc, sbb, inc, dec; its size suffix included) on `a` (and `b`), then the flags.
// clang-format off
#define RTS86_HOST_OP(op, a_reg, b_reg)                              \
  asm(op " %[b], %[a]" RTS86_HOST_FLAGS_INTO_AX                      \
      : [a] "+" a_reg(a), "=&a"(ax)                                  \
      : [b] b_reg(b)                                                 \
      : "cc")
#define RTS86_HOST_CARRY_OP(op, a_reg, b_reg)                        \
  asm("shrl $1, %[cf]\n\t" op " %[b], %[a]" RTS86_HOST_FLAGS_INTO_AX \
      : [a] "+" a_reg(a), [cf] "+r"(carry), "=&a"(ax)                \
      : [b] b_reg(b)                                                 \
      : "cc")
#define RTS86_HOST_CARRY_UNARY(op, a_reg)                            \
  asm("shrl $1, %[cf]\n\t" op " %[a]" RTS86_HOST_FLAGS_INTO_AX       \
      : [a] "+" a_reg(a), [cf] "+r"(carry), "=&a"(ax)                \
      :                                                              \
      : "cc")
// clang-format on

// a + b + carry (bit 0 of `carry`) into a; returns the flags. A carry known to be 0 is
// not loaded: !Carry says so where the compiler cannot tell.
template <typename T, bool Carry = true>
RTS86_ALWAYS_INLINE uint16_t addOnHost(T& a, T b, uint32_t carry) {
  uint32_t ax;
  const bool noCarry = !Carry || (__builtin_constant_p(carry) && carry == 0);
  if constexpr (sizeof(T) == 1) {
    if (noCarry) {
      RTS86_HOST_OP("addb", "q", "q");
    } else {
      RTS86_HOST_CARRY_OP("adcb", "q", "q");
    }
  } else {
    if (noCarry) {
      RTS86_HOST_OP("addw", "r", "r");
    } else {
      RTS86_HOST_CARRY_OP("adcw", "r", "r");
    }
  }
  return static_cast<uint16_t>(ax);
}
// a - b - borrow (bit 0 of `borrow`) into a; returns the flags. A borrow known to be 0
// is not loaded (!Carry, as for addOnHost).
template <typename T, bool Carry = true>
RTS86_ALWAYS_INLINE uint16_t subOnHost(T& a, T b, uint32_t borrow) {
  uint32_t ax;
  [[maybe_unused]] uint32_t carry = borrow;
  const bool noCarry = !Carry || (__builtin_constant_p(borrow) && borrow == 0);
  if constexpr (sizeof(T) == 1) {
    if (noCarry) {
      RTS86_HOST_OP("subb", "q", "q");
    } else {
      RTS86_HOST_CARRY_OP("sbbb", "q", "q");
    }
  } else {
    if (noCarry) {
      RTS86_HOST_OP("subw", "r", "r");
    } else {
      RTS86_HOST_CARRY_OP("sbbw", "r", "r");
    }
  }
  return static_cast<uint16_t>(ax);
}
// a + 1 or a - 1 into a, CF kept as bit 0 of `carry` says, as the host's INC and DEC keep
// it; returns the flags.
template <typename T, bool Increment>
RTS86_ALWAYS_INLINE uint16_t incDecOnHost(T& a, uint32_t carry) {
  uint32_t ax;
  if constexpr (sizeof(T) == 1) {
    if constexpr (Increment) {
      RTS86_HOST_CARRY_UNARY("incb", "q");
    } else {
      RTS86_HOST_CARRY_UNARY("decb", "q");
    }
  } else {
    if constexpr (Increment) {
      RTS86_HOST_CARRY_UNARY("incw", "r");
    } else {
      RTS86_HOST_CARRY_UNARY("decw", "r");
    }
  }
  return static_cast<uint16_t>(ax);
}
#undef RTS86_HOST_OP
#undef RTS86_HOST_CARRY_OP
#undef RTS86_HOST_CARRY_UNARY
#undef RTS86_HOST_FLAGS_INTO_AX

// SF, ZF and PF of a result.
template <typename T>
RTS86_ALWAYS_INLINE uint16_t szpOnHost(T r) {
  uint32_t ax;
  if constexpr (sizeof(T) == 1) {
    asm("testb %[r], %[r]\n\tlahf" : "=a"(ax) : [r] "q"(r) : "cc");
  } else {
    asm("testw %[r], %[r]\n\tlahf" : "=a"(ax) : [r] "r"(r) : "cc");
  }
  return static_cast<uint16_t>((ax >> 8) & (flag::SF | flag::ZF | flag::PF));
}
#endif

// The carry and the borrow below are bit 0 of their argument (where CF is in
// CpuCore::arith): the other bits are ignored, so arith itself can be passed.
static_assert(flag::CF == 1);

// Addition a + b + carry; sets all six arithmetic flags. !Carry: the carry is 0.
template <typename T, bool Carry = true>
RTS86_ALWAYS_INLINE T addFlags(CpuCore& c, T a, T b, uint32_t carry) {
#ifdef RTS86_HOST_FLAGS
  setArith(c, addOnHost<T, Carry>(a, b, carry));
  return a;
#else
  carry &= 1u;
  setArith(c, addFlagsPortable<T>(a, b, carry));
  return static_cast<T>(a + b + carry);
#endif
}

// Subtraction a - b - borrow; sets all six arithmetic flags. !Carry: the borrow is 0.
template <typename T, bool Carry = true>
RTS86_ALWAYS_INLINE T subFlags(CpuCore& c, T a, T b, uint32_t borrow) {
#ifdef RTS86_HOST_FLAGS
  setArith(c, subOnHost<T, Carry>(a, b, borrow));
  return a;
#else
  borrow &= 1u;
  setArith(c, subFlagsPortable<T>(a, b, borrow));
  return static_cast<T>(a - b - borrow);
#endif
}

// AND, OR, XOR, TEST: CF and OF clear, SF ZF PF from the result. AF is undefined on the
// 8086; this processor clears it.
template <typename T>
RTS86_ALWAYS_INLINE T logicFlags(CpuCore& c, T res) {
#ifdef RTS86_HOST_FLAGS
  setArith(c, szpOnHost<T>(res));
#else
  setArith(c, szpFlags(res));
#endif
  return res;
}

// INC and DEC leave CF as it was.
template <typename T, bool Increment>
RTS86_ALWAYS_INLINE T incDecFlags(CpuCore& c, T a) {
#ifdef RTS86_HOST_FLAGS
  setArith(c, incDecOnHost<T, Increment>(a, c.arith));
  return a;
#else
  const uint16_t cf = c.arith & flag::CF;
  const T r = Increment ? addFlags<T>(c, a, 1, 0) : subFlags<T>(c, a, 1, 0);
  setArith(c, flag::CF, cf);
  return r;
#endif
}
template <typename T>
RTS86_ALWAYS_INLINE T incFlags(CpuCore& c, T a) {
  return incDecFlags<T, true>(c, a);
}
template <typename T>
RTS86_ALWAYS_INLINE T decFlags(CpuCore& c, T a) {
  return incDecFlags<T, false>(c, a);
}

// The eight ALU operations in their encoding order (the reg field of 80h-83h, bits 3-5
// of opcodes 00h-3Fh).
enum class AluOp : uint8_t { Add, Or, Adc, Sbb, And, Sub, Xor, Cmp };

template <AluOp Op, typename T>
RTS86_ALWAYS_INLINE T aluCompute(CpuCore& c, T a, T b) {
  if constexpr (Op == AluOp::Add) return addFlags<T, false>(c, a, b, 0);
  if constexpr (Op == AluOp::Or) return logicFlags<T>(c, static_cast<T>(a | b));
  if constexpr (Op == AluOp::Adc) return addFlags<T>(c, a, b, c.arith);
  if constexpr (Op == AluOp::Sbb) return subFlags<T>(c, a, b, c.arith);
  if constexpr (Op == AluOp::And) return logicFlags<T>(c, static_cast<T>(a & b));
  if constexpr (Op == AluOp::Sub || Op == AluOp::Cmp) return subFlags<T, false>(c, a, b, 0);
  if constexpr (Op == AluOp::Xor) return logicFlags<T>(c, static_cast<T>(a ^ b));
}

// The ALU operation selected at run time by a reg field, for the immediate groups.
template <typename T>
RTS86_ALWAYS_INLINE T aluByIndex(CpuCore& c, unsigned op, T a, T b) {
  switch (op & 7u) {
    case 0:
      return aluCompute<AluOp::Add, T>(c, a, b);
    case 1:
      return aluCompute<AluOp::Or, T>(c, a, b);
    case 2:
      return aluCompute<AluOp::Adc, T>(c, a, b);
    case 3:
      return aluCompute<AluOp::Sbb, T>(c, a, b);
    case 4:
      return aluCompute<AluOp::And, T>(c, a, b);
    case 5:
      return aluCompute<AluOp::Sub, T>(c, a, b);
    case 6:
      return aluCompute<AluOp::Xor, T>(c, a, b);
    default:
      return aluCompute<AluOp::Cmp, T>(c, a, b);
  }
}

}  // namespace rts86::host
