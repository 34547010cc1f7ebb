#include "arith/Double.h"

namespace rts86 {

DoubleValue doubleFromReal(uint32_t bits) {
  const auto field = static_cast<int32_t>((bits >> 23) & 0xFF);
  if (field == 0) return DOUBLE_ZERO;
  // The 24-bit significand at the top of the 53.
  const uint64_t significand = uint64_t{(bits & 0x7FFFFF) | 0x800000} << 29;
  return DoubleValue{(bits >> 31) != 0, field - 127, significand};
}

}  // namespace rts86
