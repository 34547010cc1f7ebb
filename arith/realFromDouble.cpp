#include "arith/Double.h"

namespace rts86 {

Packed<uint32_t> realFromDouble(const DoubleValue& value) {
  if (value.isZero()) return {0, false};
  const uint32_t sign = value.negative ? 0x80000000u : 0;
  // The bound lies at 2^126, below the REAL range's end, and is tested before rounding.
  if (value.exponent >= 126) return {sign | 0x7FFFFFFF, true};
  // Round the 53 bits to 24, ties away from zero.
  auto significand = static_cast<uint32_t>((value.significand + (uint64_t{1} << 28)) >> 29);
  int32_t exponent = value.exponent;
  if (significand == (1u << 24)) {
    significand = 1u << 23;
    ++exponent;
  }
  const int32_t field = exponent + 127;
  if (field <= 0) return {0, false};
  return {sign | (static_cast<uint32_t>(field) << 23) | (significand & 0x7FFFFF), false};
}

}  // namespace rts86
