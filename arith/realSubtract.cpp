#include "arith/Real.h"

namespace rts86 {

RealResult realSubtract(uint32_t left, uint32_t right) {
  return realAdd(left, right ^ REAL_SIGN);
}

}  // namespace rts86
