#include "arith/Double.h"

namespace rts86 {

DoubleValue doubleMultiply(const DoubleValue& left, const DoubleValue& right) {
  if (left.isZero() || right.isZero()) return DOUBLE_ZERO;
  // The significands scaled to 59 bits, as four 16-bit digits each (the top below 2^11).
  const uint64_t a = left.significand << 6;
  const uint64_t b = right.significand << 6;
  const uint64_t a3 = a >> 48, a2 = (a >> 32) & 0xFFFF, a1 = (a >> 16) & 0xFFFF, a0 = a & 0xFFFF;
  const uint64_t b3 = b >> 48, b2 = (b >> 32) & 0xFFFF, b1 = (b >> 16) & 0xFFFF, b0 = b & 0xFFFF;
  // The upper part of a x b / 2^64 from ten digit products: the six of lowest weight are
  // not formed and the four of the next weight give only their upper halves, with no
  // carry from below. That deficit is part of the results clients see. The six exact
  // products come from three: a3 x b3b2b1, a2 x b3b2 and a1 x b3.
  uint64_t r = a3 * (b >> 16) + a2 * (b >> 32) + a1 * b3 + ((a3 * b0) >> 16) + ((a2 * b1) >> 16) +
               ((a1 * b2) >> 16) + ((a0 * b3) >> 16);

  // r lies below 2^54 and a few units below 2^52 at the least.
  int32_t exponent = left.exponent + right.exponent;
  if (r >= 2 * DOUBLE_HIDDEN_BIT) {
    r >>= 1;
    ++exponent;
  } else if (r < DOUBLE_HIDDEN_BIT) {
    const int shift = __builtin_clzll(r) - 11;
    r <<= shift;
    exponent -= shift;
  }
  return DoubleValue{left.negative != right.negative, exponent, r};
}

}  // namespace rts86
