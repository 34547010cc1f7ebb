#include "arith/Double.h"

namespace rts86 {
namespace {

// -1, 0 or 1; every zero is +0.0.
int signOf(const DoubleValue& v) {
  return v.isZero() ? 0 : (v.negative ? -1 : 1);
}

}  // namespace

std::strong_ordering doubleCompare(const DoubleValue& left, const DoubleValue& right) {
  const int sign = signOf(left);
  if (sign != signOf(right)) return sign <=> signOf(right);
  if (sign == 0) return std::strong_ordering::equal;
  // Both normalised with the same sign: the exponent decides, then the significand.
  const std::strong_ordering magnitude = left.exponent != right.exponent
                                             ? left.exponent <=> right.exponent
                                             : left.significand <=> right.significand;
  return sign > 0 ? magnitude : 0 <=> magnitude;
}

}  // namespace rts86
