#include <algorithm>
#include <bit>

#include "arith/Real.h"

namespace rts86 {

namespace {

// The addition's mantissa: the 24-bit mantissa in bits 31 to 8 over 8 guard bits. A
// zero exponent field gets no leading bit and stays exponent 0, which reads it at half
// the subnormal value.
uint32_t addendMantissa(uint32_t bits) {
  const uint32_t fraction = (bits & REAL_FRACTION_MASK) << 8;
  return realExponentField(bits) == 0 ? fraction : fraction | REAL_SIGN;
}

// Beyond this distance of the exponent fields the smaller operand changes nothing.
constexpr int32_t ALIGNMENT_REACH = 24;

}  // namespace

RealResult realAdd(uint32_t left, uint32_t right) {
  // With the sign rotated into bit 0 the patterns order by magnitude, and the negative
  // one is bigger at equal magnitudes; between equal patterns the right one is big.
  uint32_t big = right;
  uint32_t small = left;
  if (std::rotl(left, 1) > std::rotl(right, 1)) std::swap(big, small);

  const bool subtracting = realIsNegative(big) != realIsNegative(small);
  int32_t exponent = realExponentField(big);
  const int32_t distance = exponent - realExponentField(small);
  uint32_t mantissa = addendMantissa(big);

  if (distance <= ALIGNMENT_REACH) {
    const uint32_t aligned = addendMantissa(small) >> distance;
    if (!subtracting) {
      uint64_t sum = uint64_t{mantissa} + aligned;
      if (sum >> 32) {
        sum >>= 1;
        ++exponent;
      }
      mantissa = static_cast<uint32_t>(sum);
    } else {
      mantissa -= aligned;
      if (mantissa == 0) return 0;
      // Normalize, but no lower than exponent 0.
      const int32_t shift = std::min(exponent, std::countl_zero(mantissa));
      mantissa <<= shift;
      exponent -= shift;
    }
  }
  // Rounding at bit 8 leaves nothing of a mantissa below half a unit: that is +0.
  if (mantissa < 0x80) return 0;
  return packReal({realIsNegative(big), exponent, mantissa});
}

}  // namespace rts86
