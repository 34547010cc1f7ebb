#pragma once
// LONG multiplication and division of the resident's numeric support. Both work on
// magnitudes and apply the signs at the end; the sign step also gives the byte that
// the services and the formatted output store in longSignFlags.
//
// The operations are pure: they know nothing of the resident image.

#include <cstdint>

namespace rts86 {

// Bits of longSignFlags.
constexpr uint8_t LONG_SIGNS_DIFFER = 0x01;    // the result is negated at the end
constexpr uint8_t LONG_FIRST_NEGATIVE = 0x02;  // a division negates its remainder

// The sign byte for a first operand x (a, or the dividend) and a second y (b, or the
// divisor): bits 0 and 1 when x is negative, then bit 0 toggled when y is negative.
constexpr uint8_t longSignFlags(int32_t x, int32_t y) {
  uint8_t flags = x < 0 ? LONG_SIGNS_DIFFER | LONG_FIRST_NEGATIVE : 0;
  if (y < 0) flags ^= LONG_SIGNS_DIFFER;
  return flags;
}

// |x| as 32 bits; -2147483648 stays the pattern 80000000h, the magnitude 2^31.
constexpr uint32_t longMagnitude(int32_t x) {
  return x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
}

struct LongProduct {
  int32_t product;
  uint8_t signFlags;
};

// a x b modulo 2^32, with no report of a product that does not fit. The signed product
// modulo 2^32 is the product of the two's-complement patterns modulo 2^32, which is what
// the resident's multiplication of the magnitudes, negated where the signs differ, gives.
constexpr LongProduct longMultiply(int32_t a, int32_t b) {
  const uint32_t product = static_cast<uint32_t>(a) * static_cast<uint32_t>(b);
  return {static_cast<int32_t>(product), longSignFlags(a, b)};
}

struct LongQuotient {
  int32_t quotient;
  int32_t remainder;
  uint8_t signFlags;
};

// n / d truncated towards zero, and n - q x d with the sign of n. The divisor must not
// be zero (the callers test it: the resident's code divides by it, which faults).
// -2147483648 / -1 gives -2147483648 with remainder 0.
LongQuotient longDivide(int32_t n, int32_t d);

}  // namespace rts86
