#include <algorithm>
#include <bit>
#include <utility>

#include "arith/packReal.h"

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

  int32_t exponent = realExponentField(big);
  const int32_t distance = exponent - realExponentField(small);
  // The small operand shifted right by the distance, its shifted-out bits lost.
  const uint32_t aligned = distance > ALIGNMENT_REACH ? 0 : addendMantissa(small) >> distance;
  const uint64_t bigMantissa = addendMantissa(big);
  const uint64_t sum =
      realIsNegative(big) != realIsNegative(small) ? bigMantissa - aligned : bigMantissa + aligned;
  // One normalization covers both cases: a sum that carries out of bit 31 is halved (its
  // lowest bit dropped), a difference is shifted up to bit 31 but no lower than exponent
  // 0. A normal big operand's sum without a carry, and any sum of exponent 0, stay.
  const int leadingZeros = std::countl_zero(sum) - 32;
  uint32_t mantissa = 0;
  if (leadingZeros < 0) {
    mantissa = static_cast<uint32_t>(sum >> 1);
    ++exponent;
  } else {
    const int32_t shift = std::min(exponent, leadingZeros);
    mantissa = static_cast<uint32_t>(sum << shift);
    exponent -= shift;
  }
  // An exact cancellation, or a mantissa that rounding at bit 8 leaves without a kept
  // bit, is +0.
  if (mantissa < 0x80) return 0;
  return packReal({realIsNegative(big), exponent, mantissa});
}

}  // namespace rts86
