#pragma once
// A literal model of the LONG operations as a 16-bit processor runs them: three 16-bit
// partial products; one or two 32-by-16 divisions for a divisor below 65536, otherwise
// 32 steps of restoring division. Slow on purpose; the fast forms are tested against it.

#include <cstdint>

#include "arith/Long.h"

namespace rts86::reference {

LongProduct longMultiply(int32_t a, int32_t b);
// The divisor must not be zero.
LongQuotient longDivide(int32_t n, int32_t d);

}  // namespace rts86::reference
