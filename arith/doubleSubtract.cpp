#include "arith/Double.h"

namespace rts86 {

DoubleValue doubleSubtract(const DoubleValue& left, const DoubleValue& right) {
  return doubleAdd(left, doubleNegate(right));
}

}  // namespace rts86
