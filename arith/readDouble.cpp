#include "arith/Double.h"

namespace rts86 {

DoubleValue readDouble(uint64_t bits) {
  const auto field = static_cast<int32_t>((bits >> 52) & 0x7FF);
  // A zero exponent field is +0.0, subnormals and -0.0 included.
  if (field == 0) return DOUBLE_ZERO;
  return DoubleValue{(bits >> 63) != 0, field - 1023,
                     (bits & (DOUBLE_HIDDEN_BIT - 1)) | DOUBLE_HIDDEN_BIT};
}

}  // namespace rts86
