#include "arith/Long.h"

namespace rts86 {

// The 32-by-16 divisions and the 32-step loop all give the exact quotient and remainder
// of the magnitudes, so one 32-bit division stands for them.
LongQuotient longDivide(int32_t n, int32_t d) {
  const uint8_t flags = longSignFlags(n, d);
  const uint32_t dividend = longMagnitude(n);
  const uint32_t divisor = longMagnitude(d);
  uint32_t quotient = dividend / divisor;
  uint32_t remainder = dividend % divisor;
  if (flags & LONG_SIGNS_DIFFER) quotient = 0u - quotient;
  if (flags & LONG_FIRST_NEGATIVE) remainder = 0u - remainder;
  return {static_cast<int32_t>(quotient), static_cast<int32_t>(remainder), flags};
}

}  // namespace rts86
