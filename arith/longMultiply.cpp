#include "arith/Long.h"

namespace rts86 {

// The product of the magnitudes modulo 2^32 is the signed product modulo 2^32, so one
// 32-bit multiplication gives the bits of the three 16-bit partial products.
LongProduct longMultiply(int32_t a, int32_t b) {
  const uint8_t flags = longSignFlags(a, b);
  uint32_t product = longMagnitude(a) * longMagnitude(b);
  if (flags & LONG_SIGNS_DIFFER) product = 0u - product;
  return {static_cast<int32_t>(product), flags};
}

}  // namespace rts86
