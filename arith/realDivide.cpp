#include <algorithm>
#include <bit>

#include "arith/packReal.h"

namespace rts86 {

namespace {

constexpr int32_t QUOTIENT_BIAS = 127;
// The quotient window: 25 digits, the last one the rounding digit, placed in bits 31 to 7.
constexpr int WINDOW_DIGITS = 25;

}  // namespace

// The quotient is that of restoring division, one digit per step, of N = m(L) x 2^7 by
// D = m(R) x 2^7 normalized to bit 30, stopped when the exponent counts down to 0 or
// when 25 digits stand from the first 1. The digits after n steps are
// floor(N x 2^(n-1) / D), so one division for the number of steps that the digit loop
// takes gives the same bits.
RealResult realDivide(uint32_t left, uint32_t right) {
  const bool negative = realIsNegative(left) != realIsNegative(right);
  const RealFactor dividend = unpackRealFactor(left);
  const RealFactor divisor = unpackRealFactor(right);
  int32_t exponent = dividend.exponent - divisor.exponent + QUOTIENT_BIAS;
  if (exponent < -24) return 0;
  if (divisor.mantissa == 0) return RealResult::overflow();
  if (dividend.mantissa == 0) return 0;

  const uint32_t n = dividend.mantissa << 7;
  uint32_t d = divisor.mantissa << 7;
  const int normalizing = std::countl_zero(d) - 1;
  d <<= normalizing;
  exponent += WINDOW_DIGITS + normalizing;

  // The step that develops the first 1 digit: the first j with N x 2^j >= D.
  int firstOne = std::countl_zero(n) - 1;
  if ((uint64_t{n} << firstOne) < d) ++firstOne;
  const int32_t steps = std::min(exponent, firstOne + WINDOW_DIGITS);
  // The window holds every digit developed: at most 25 from the first 1.
  const uint64_t digits = (uint64_t{n} << (steps - 1)) / d;
  exponent -= steps;
  const uint32_t mantissa = static_cast<uint32_t>(digits) << 7;
  if (mantissa == 0) return 0;
  return packReal({negative, exponent, mantissa});
}

}  // namespace rts86
