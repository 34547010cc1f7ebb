#include "arith/Double.h"

namespace rts86 {

DoubleValue doubleNegate(const DoubleValue& x) {
  if (x.isZero()) return DOUBLE_ZERO;
  return DoubleValue{!x.negative, x.exponent, x.significand};
}

}  // namespace rts86
