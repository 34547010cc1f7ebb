#include "arith/Double.h"

namespace rts86 {
namespace {

__extension__ typedef unsigned __int128 Unsigned128;

}  // namespace

DoubleValue doubleDivide(const DoubleValue& dividend, const DoubleValue& divisor) {
  if (dividend.isZero()) return DOUBLE_ZERO;
  int32_t exponent = dividend.exponent - divisor.exponent;
  // floor(MN x 2^52 / MD) in one division: the same 53 bits that a shift-and-subtract
  // loop develops one at a time. The dividend's high word (MN >> 12) lies below MD, so
  // the quotient fits 64 bits.
  const Unsigned128 scaled = static_cast<Unsigned128>(dividend.significand) << 52;
  auto quotient = static_cast<uint64_t>(scaled / divisor.significand);
  // MN < MD: one bit short; the doubling leaves a last bit of 0.
  if (quotient < DOUBLE_HIDDEN_BIT) {
    quotient <<= 1;
    --exponent;
  }
  return DoubleValue{dividend.negative != divisor.negative, exponent, quotient};
}

}  // namespace rts86
