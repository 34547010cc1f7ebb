#pragma once
// The round-and-pack step that ends the REAL addition, multiplication and division.
// Inline: it is most of the work of an operation once its mantissa is formed.

#include "arith/Real.h"

namespace rts86 {

// Rounds and packs a working value with a mantissa not 0 and an exponent from 0 up:
// adds half a unit of bit 8 (ties away from zero, judged on bits 7 to 0); a carry out
// of bit 31 halves the mantissa and raises the exponent. An exponent of 255 or more
// then does not fit. Exponent 0 gives the subnormal encoding of bits 31 to 9, with the
// sign even when no fraction bit is left.
inline RealResult packReal(RealValue value) {
  uint64_t mantissa = uint64_t{value.mantissa} + 0x80;
  int32_t exponent = value.exponent;
  if (mantissa >> 32) {
    mantissa >>= 1;
    ++exponent;
  }
  if (exponent >= REAL_EXPONENT_LIMIT) return RealResult::overflow();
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
