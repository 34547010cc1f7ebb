#include "tests/arith/LongReference.h"

#include <cassert>

namespace rts86::reference {

namespace {

struct Magnitudes {
  uint32_t x;
  uint32_t y;
  uint8_t flags;
};

// The sign step: bits 0 and 1 for a negative x, bit 0 toggled for a negative y, each
// replaced by its two's-complement negation.
Magnitudes signStep(int32_t first, int32_t second) {
  Magnitudes m{static_cast<uint32_t>(first), static_cast<uint32_t>(second), 0};
  if (m.x & 0x80000000u) {
    m.flags = 3;
    m.x = ~m.x + 1;
  }
  if (m.y & 0x80000000u) {
    m.flags ^= 1;
    m.y = ~m.y + 1;
  }
  return m;
}

uint16_t high(uint32_t v) {
  return static_cast<uint16_t>(v >> 16);
}
uint16_t low(uint32_t v) {
  return static_cast<uint16_t>(v);
}

}  // namespace

LongProduct longMultiply(int32_t a, int32_t b) {
  const Magnitudes m = signStep(a, b);
  uint32_t product = uint32_t{low(m.x)} * uint32_t{low(m.y)};
  const uint16_t crossA = low(uint32_t{high(m.x)} * uint32_t{low(m.y)});
  const uint16_t crossB = low(uint32_t{low(m.x)} * uint32_t{high(m.y)});
  uint16_t productHigh = high(product);
  productHigh = static_cast<uint16_t>(productHigh + crossA);
  productHigh = static_cast<uint16_t>(productHigh + crossB);
  product = uint32_t{productHigh} << 16 | low(product);
  if (m.flags & 1) product = ~product + 1;
  return {static_cast<int32_t>(product), m.flags};
}

LongQuotient longDivide(int32_t n, int32_t d) {
  const Magnitudes m = signStep(n, d);
  uint32_t q = 0;
  uint32_t r = 0;
  if (high(m.y) == 0) {
    const uint16_t divisor = low(m.y);
    assert(divisor != 0);
    if (divisor > high(m.x)) {
      q = m.x / divisor;  // below 65536: one DIV
      assert(q < 0x10000);
      r = m.x % divisor;
    } else {
      const uint32_t quotientHigh = high(m.x) / divisor;
      const uint32_t partial = high(m.x) % divisor;
      const uint32_t rest = partial << 16 | low(m.x);
      q = quotientHigh << 16 | rest / divisor;
      r = rest % divisor;
    }
  } else {
    for (int bit = 31; bit >= 0; --bit) {
      uint64_t widened = uint64_t{r} * 2 + ((m.x >> bit) & 1);
      uint32_t digit = 0;
      if (widened >= m.y) {
        widened -= m.y;
        digit = 1;
      }
      r = static_cast<uint32_t>(widened);
      q = q << 1 | digit;
    }
  }
  if (m.flags & 1) q = ~q + 1;
  if (m.flags & 2) r = ~r + 1;
  return {static_cast<int32_t>(q), static_cast<int32_t>(r), m.flags};
}

}  // namespace rts86::reference
