#pragma once
// A literal model of the numeric library as a 16-bit processor runs it: alignment and
// normalisation one shift per place, the product from 16-bit digits with explicit
// carries, the quotient one bit per step. Slow on purpose; the library's fast forms
// are tested against it.

#include <cstdint>

#include "arith/Double.h"

namespace rts86::reference {

DoubleValue add(const DoubleValue& left, const DoubleValue& right);
DoubleValue multiply(const DoubleValue& left, const DoubleValue& right);
DoubleValue divide(const DoubleValue& dividend, const DoubleValue& divisor);
// The DOUBLE pattern of a value, word by word; saturated on overflow.
Packed<uint64_t> pack(const DoubleValue& value);

}  // namespace rts86::reference
