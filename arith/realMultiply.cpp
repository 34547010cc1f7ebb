#include <algorithm>
#include <bit>

#include "arith/packReal.h"

namespace rts86 {

namespace {

// The bias of two e' and of the 48-bit product, read as its upper 32 bits.
constexpr int32_t PRODUCT_BIAS = 124;
constexpr int PRODUCT_BITS = 48;

}  // namespace

RealResult realMultiply(uint32_t left, uint32_t right) {
  const bool negative = realIsNegative(left) != realIsNegative(right);
  const RealFactor l = unpackRealFactor(left);
  const RealFactor r = unpackRealFactor(right);
  int32_t exponent = l.exponent + r.exponent - PRODUCT_BIAS;
  if (exponent <= -24) return 0;
  uint64_t product = uint64_t{l.mantissa} * r.mantissa;
  if ((product >> 16) == 0) return 0;
  if (exponent < 0) {
    // Below the normal range: cut, not rounded, and the sign stays.
    const uint32_t mantissa = static_cast<uint32_t>(product >> 16) >> -exponent;
    return (negative ? REAL_SIGN : 0) | mantissa >> 9;
  }
  // Normalize bit 47, but no lower than exponent 0; bits 15 to 0 then play no part.
  const int32_t shift = std::min(exponent, std::countl_zero(product) - (64 - PRODUCT_BITS));
  product <<= shift;
  exponent -= shift;
  return packReal({negative, exponent, static_cast<uint32_t>(product >> 16)});
}

}  // namespace rts86
