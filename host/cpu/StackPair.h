#pragma once
// SP and BP as one word. They lie side by side in the register file, SP in the low half,
// and the instructions that work the stack read and write them as one 32-bit word: a
// 32-bit store is passed on to a 32-bit load of the same word at once, where a 16-bit
// store makes the next handler's load of it wait several cycles, and a 16-bit store read
// back by a wider load waits until it reaches the cache. So each write of SP or BP that
// a stack instruction soon reads writes the whole word; other 16-bit writes of either
// stay correct and cost only that wait.

#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/Registers.h"

namespace rts86::host {

static_assert(static_cast<unsigned>(Reg16::BP) == static_cast<unsigned>(Reg16::SP) + 1 &&
              std::endian::native == std::endian::little);

constexpr uint16_t spOf(uint32_t pair) {
  return static_cast<uint16_t>(pair);
}
constexpr uint16_t bpOf(uint32_t pair) {
  return static_cast<uint16_t>(pair >> 16);
}
constexpr uint32_t stackPairOf(uint16_t sp, uint16_t bp) {
  return sp | uint32_t{bp} << 16;
}
constexpr uint32_t withSp(uint32_t pair, uint16_t sp) {
  return (pair & 0xFFFF0000u) | sp;
}
constexpr uint32_t withBp(uint32_t pair, uint16_t bp) {
  return stackPairOf(spOf(pair), bp);
}

// The word, as one 32-bit load: where only one half is used, the compiler would
// otherwise load that half alone.
inline __attribute__((always_inline)) uint32_t stackPair(const Registers& r) {
  uint32_t pair;
  std::memcpy(&pair, &r.word[static_cast<unsigned>(Reg16::SP)], 4);
  asm("" : "+r"(pair));
  return pair;
}
inline __attribute__((always_inline)) void setStackPair(Registers& r, uint32_t pair) {
  std::memcpy(&r.word[static_cast<unsigned>(Reg16::SP)], &pair, 4);
}

// The word with `by` added to SP (or, `Subtract`, taken from it), wrapping in its 16 bits,
// and BP kept; `carry` the carry (borrow) out of SP's 16 bits. On x86-64 one 16-bit
// operation on the low half of the register, which leaves the high half as it is (a
// constant `by` taken as its immediate).
template <bool Subtract>
inline __attribute__((always_inline)) uint32_t spAdjusted(uint32_t pair, uint16_t by, bool& carry) {
#if defined(__x86_64__)
  if constexpr (Subtract) {
    asm("subw %2, %w0" : "+r"(pair), "=@ccc"(carry) : "ri"(by));
  } else {
    asm("addw %2, %w0" : "+r"(pair), "=@ccc"(carry) : "ri"(by));
  }
  return pair;
#else
  const uint32_t wide = Subtract ? uint32_t{spOf(pair)} - by : uint32_t{spOf(pair)} + by;
  carry = ((wide >> 16) & 1u) != 0;
  return withSp(pair, static_cast<uint16_t>(wide));
#endif
}
// The word with SP moved by `by`, BP kept.
inline __attribute__((always_inline)) uint32_t spMovedBy(uint32_t pair, uint16_t by) {
  bool carry;
  return spAdjusted<false>(pair, by, carry);
}
// The same by a constant, as the instruction's immediate: written apart from spAdjusted,
// whose carry output has the compiler keep one more copy of the word on the stack paths.
template <int By>
inline __attribute__((always_inline)) uint32_t spMovedBy(uint32_t pair) {
#if defined(__x86_64__)
  asm("addw %1, %w0" : "+r"(pair) : "i"(By) : "cc");
  return pair;
#else
  return spMovedBy(pair, static_cast<uint16_t>(By));
#endif
}

}  // namespace rts86::host
