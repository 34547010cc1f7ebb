#include "arith/Double.h"

namespace rts86 {

Packed<uint32_t> longFromDouble(const DoubleValue& value) {
  if (value.isZero() || value.exponent < 0) return {0, false};
  if (value.exponent >= 32) return {value.negative ? 0x80000000u : 0x7FFFFFFFu, true};
  // The integer part is below 2^32; its sign is applied modulo 2^32, so magnitudes of
  // 2^31 and above come back with the other sign.
  const auto integral = static_cast<uint32_t>(value.significand >> (52 - value.exponent));
  return {value.negative ? 0u - integral : integral, false};
}

}  // namespace rts86
