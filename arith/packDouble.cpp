#include "arith/Double.h"

namespace rts86 {

Packed<uint64_t> packDouble(const DoubleValue& value) {
  if (value.isZero()) return {0, false};
  const int64_t field = int64_t{value.exponent} + 1023;
  if (field <= 0) return {0, false};
  const uint64_t sign = value.negative ? uint64_t{1} << 63 : 0;
  // The all-ones field is an ordinary exponent: only past it is the value too large.
  if (field > 2047) return {sign | 0x7FFFFFFFFFFFFFFF, true};
  return {sign | (static_cast<uint64_t>(field) << 52) | (value.significand - DOUBLE_HIDDEN_BIT),
          false};
}

}  // namespace rts86
