#include "arith/Long.h"

namespace rts86 {

uint8_t longSignFlags(int32_t x, int32_t y) {
  uint8_t flags = 0;
  if (x < 0) flags = LONG_SIGNS_DIFFER | LONG_FIRST_NEGATIVE;
  if (y < 0) flags ^= LONG_SIGNS_DIFFER;
  return flags;
}

}  // namespace rts86
