#pragma once
// A literal model of the REAL package, step by step as the resident runs it on a 16-bit
// processor: alignment and normalisation one shift per place, the product from four
// 16-bit partial products, the quotient one digit per step, the comparison word by
// word. Slow on purpose; the fast forms are tested against it.

#include <cstdint>

#include "arith/Real.h"

namespace rts86::reference {

RealResult realAdd(uint32_t left, uint32_t right);
RealResult realSubtract(uint32_t left, uint32_t right);
RealResult realMultiply(uint32_t left, uint32_t right);
RealResult realDivide(uint32_t left, uint32_t right);
uint16_t realCompare(uint32_t left, uint32_t right);

}  // namespace rts86::reference
