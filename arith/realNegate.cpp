#include "arith/Real.h"

namespace rts86 {

uint32_t realNegate(uint32_t x) {
  return x == 0 ? 0 : x ^ REAL_SIGN;
}

}  // namespace rts86
