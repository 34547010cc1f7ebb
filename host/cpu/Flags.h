#pragma once
// Flag computation for the arithmetic and logic results, kept eagerly in regs.flags.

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
template <typename T>
constexpr uint32_t kSign = 1u << (kBits<T> - 1);

// SF, ZF and PF of a result (PF from its low byte only, as on the 8086).
template <typename T>
RTS86_ALWAYS_INLINE uint16_t szpFlags(T r) {
  const uint32_t v = r;
  return static_cast<uint16_t>(detail::kParity[v & 0xFF] | ((v >> (kBits<T> - 8)) & flag::SF) |
                               (v == 0 ? flag::ZF : 0u));
}

RTS86_ALWAYS_INLINE void setFlags(CpuCore& c, uint16_t mask, uint16_t bits) {
  c.regs.flags = static_cast<uint16_t>((c.regs.flags & ~mask) | bits);
}

// Addition a + b + carry; sets all six arithmetic flags.
template <typename T>
RTS86_ALWAYS_INLINE T addFlags(CpuCore& c, T a, T b, uint32_t carry) {
  const uint32_t r = uint32_t{a} + b + carry;
  const T res = static_cast<T>(r);
  const uint32_t f = szpFlags(res) | ((r >> kBits<T>)&1u) | ((a ^ b ^ r) & flag::AF) |
                     ((((a ^ r) & (b ^ r)) >> (kBits<T> - 1) & 1u) << 11);
  setFlags(c, flag::ARITHMETIC, static_cast<uint16_t>(f));
  return res;
}

// Subtraction a - b - borrow; sets all six arithmetic flags.
template <typename T>
RTS86_ALWAYS_INLINE T subFlags(CpuCore& c, T a, T b, uint32_t borrow) {
  const uint32_t r = uint32_t{a} - b - borrow;
  const T res = static_cast<T>(r);
  const uint32_t f = szpFlags(res) | ((r >> kBits<T>)&1u) | ((a ^ b ^ r) & flag::AF) |
                     ((((a ^ b) & (a ^ r)) >> (kBits<T> - 1) & 1u) << 11);
  setFlags(c, flag::ARITHMETIC, static_cast<uint16_t>(f));
  return res;
}

// AND, OR, XOR, TEST: CF and OF clear, SF ZF PF from the result. AF is undefined on the
// 8086; this processor clears it.
template <typename T>
RTS86_ALWAYS_INLINE T logicFlags(CpuCore& c, T res) {
  setFlags(c, flag::ARITHMETIC, szpFlags(res));
  return res;
}

// INC and DEC leave CF as it was.
template <typename T>
RTS86_ALWAYS_INLINE T incFlags(CpuCore& c, T a) {
  const uint16_t cf = c.regs.flags & flag::CF;
  const T r = addFlags<T>(c, a, 1, 0);
  setFlags(c, flag::CF, cf);
  return r;
}
template <typename T>
RTS86_ALWAYS_INLINE T decFlags(CpuCore& c, T a) {
  const uint16_t cf = c.regs.flags & flag::CF;
  const T r = subFlags<T>(c, a, 1, 0);
  setFlags(c, flag::CF, cf);
  return r;
}

// The eight ALU operations in their encoding order (the reg field of 80h-83h, bits 3-5
// of opcodes 00h-3Fh).
enum class AluOp : uint8_t { Add, Or, Adc, Sbb, And, Sub, Xor, Cmp };

template <AluOp Op, typename T>
RTS86_ALWAYS_INLINE T aluCompute(CpuCore& c, T a, T b) {
  if constexpr (Op == AluOp::Add) return addFlags<T>(c, a, b, 0);
  if constexpr (Op == AluOp::Or) return logicFlags<T>(c, static_cast<T>(a | b));
  if constexpr (Op == AluOp::Adc) return addFlags<T>(c, a, b, c.regs.flags & flag::CF);
  if constexpr (Op == AluOp::Sbb) return subFlags<T>(c, a, b, c.regs.flags & flag::CF);
  if constexpr (Op == AluOp::And) return logicFlags<T>(c, static_cast<T>(a & b));
  if constexpr (Op == AluOp::Sub || Op == AluOp::Cmp) return subFlags<T>(c, a, b, 0);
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
