#include "arith/Double.h"

namespace rts86 {

DoubleValue doubleAdd(const DoubleValue& left, const DoubleValue& right) {
  if (right.isZero()) return left;
  if (left.isZero()) return right;
  const bool leftAligns = left.exponent >= right.exponent;
  const DoubleValue& larger = leftAligns ? left : right;
  const DoubleValue& smaller = leftAligns ? right : left;
  const int64_t distance = int64_t{larger.exponent} - smaller.exponent;
  // Even at exactly 52 places the smaller operand is dropped, not rounded in.
  if (distance >= 52) return larger;
  const uint64_t aligned = smaller.significand >> distance;  // the cut-off bits are lost

  DoubleValue sum{larger.negative, larger.exponent, 0};
  if (larger.negative == smaller.negative) {
    uint64_t m = larger.significand + aligned;
    if (m >= 2 * DOUBLE_HIDDEN_BIT) {
      m >>= 1;
      ++sum.exponent;
    }
    sum.significand = m;
    return sum;
  }
  if (larger.significand == aligned) return DOUBLE_ZERO;
  const bool largerWins = larger.significand > aligned;
  uint64_t m = largerWins ? larger.significand - aligned : aligned - larger.significand;
  sum.negative = largerWins ? larger.negative : smaller.negative;
  // Normalise: bring the leading bit up to bit 52.
  const int shift = __builtin_clzll(m) - 11;
  sum.significand = m << shift;
  sum.exponent -= shift;
  return sum;
}

}  // namespace rts86
