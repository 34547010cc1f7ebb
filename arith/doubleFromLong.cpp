#include "arith/Double.h"

namespace rts86 {

DoubleValue doubleFromLong(int32_t n) {
  if (n == 0) return DOUBLE_ZERO;
  const bool negative = n < 0;
  const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const int top = 31 - __builtin_clz(magnitude);
  return DoubleValue{negative, top, uint64_t{magnitude} << (52 - top)};
}

}  // namespace rts86
