#pragma once
// The numeric part of the resident data segment: the value formats, the scaling
// constants and texts of the numeric library, laid in layout::NUMERIC_REGION.

#include <cstdint>

#include "machine/AddressSpace.h"

namespace rts86 {

void layNumericImage(AddressSpace& memory, uint16_t dataSegment);

}  // namespace rts86
