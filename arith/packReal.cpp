#include "arith/Real.h"

namespace rts86 {

RealResult packReal(const RealValue& value) {
  uint64_t mantissa = uint64_t{value.mantissa} + 0x80;
  int32_t exponent = value.exponent;
  if (mantissa >> 32) {
    mantissa >>= 1;
    ++exponent;
  }
  if (exponent >= REAL_EXPONENT_LIMIT) return std::nullopt;
  const uint32_t sign = value.negative ? REAL_SIGN : 0;
  const auto rounded = static_cast<uint32_t>(mantissa);
  if (exponent >= 1) {
    return sign | static_cast<uint32_t>(exponent) << REAL_FRACTION_BITS |
           ((rounded >> 8) & REAL_FRACTION_MASK);
  }
  // Exponent 0: the leading bit stays in the fraction, one place lower.
  return sign | rounded >> 9;
}

}  // namespace rts86
