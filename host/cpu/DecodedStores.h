#pragma once
// Stores that end a decoded handler. The common case (no wrap inside the segment or at
// 1 MiB, no decoded code under the stored bytes) stores and goes straight on to the next
// entry without looking at the attention bits (nothing else in the handler raises
// them); the others leave through an out-of-line path taken as a tail call, so that the
// handler itself needs no frame: no call in it that registers must be saved across.

#include <cstring>

#include "host/cpu/DecodedOperands.h"

namespace rts86::host {

// The store just made at linear [at, at + length) reached decoded code: drops it and
// ends the block after entry d, as proceed<true> would.
uint16_t proceedAfterCodeStore(CpuCore& c, const Decoded& d, uint32_t ip, uint32_t at,
                               uint32_t length);
// A word store at offset FFFFh or at linear FFFFFh (byte by byte, with the wrap), then on.
uint16_t storeWrappedAndProceed(CpuCore& c, const Decoded& d, uint32_t ip, uint32_t base,
                                uint16_t off, uint16_t v);

// Stores v at place p (as store<T>) and goes on with the entry after d.
template <typename T>
RTS86_ALWAYS_INLINE uint16_t storeAndProceed(CpuCore& c, const Decoded& d, uint32_t ip, Place p,
                                             T v) {
  if constexpr (sizeof(T) == 1) {
    uint8_t* const at = byteAt(c, p);
    *at = v;
    if (*marksOf(at) != 0) [[unlikely]] {
      return proceedAfterCodeStore(c, d, ip, linearOf(c, at), 1);
    }
    return proceed<false>(c, d, ip);
  } else {
    if (wordInOnePiece(p)) [[likely]] {
      uint8_t* const at = wordAt(p);
      std::memcpy(at, &v, 2);
      uint16_t marks;
      std::memcpy(&marks, marksOf(at), 2);
      if (marks != 0) [[unlikely]] {
        return proceedAfterCodeStore(c, d, ip, linearOf(c, at), 2);
      }
      return proceed<false>(c, d, ip);
    }
    return storeWrappedAndProceed(c, d, ip, baseOf(c, p), p.off, v);
  }
}

// PUSH v (SP wraps inside SS), then on with the entry after d.
RTS86_ALWAYS_INLINE uint16_t pushAndProceed(CpuCore& c, const Decoded& d, uint32_t ip, uint16_t v) {
  const uint32_t pair = spMovedBy<-2>(stackPair(c.regs));
  setStackPair(c.regs, pair);
  return storeAndProceed<uint16_t>(c, d, ip, placeIn(c, SEG_SS, spOf(pair)), v);
}

// pushAndProceed out of line, for a handler whose own fast path did not hold (a tail call,
// so that the fast path keeps no registers for it).
uint16_t pushAndProceedOutOfLine(CpuCore& c, const Decoded& d, uint32_t ip, uint16_t v);

}  // namespace rts86::host
