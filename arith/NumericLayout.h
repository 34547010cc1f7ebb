#pragma once
// Where the numeric data lies in the resident data segment (layout::NUMERIC_REGION):
// the value formats of the variable display first, then the data of the formatted
// output and of the numeric library.

#include <cstdint>

#include "resident/ResidentLayout.h"

namespace rts86::numeric_layout {

// NUL-terminated formats, eight bytes each.
constexpr uint16_t FORMAT_REAL = layout::NUMERIC_REGION + 0x00;     // "  = %g "
constexpr uint16_t FORMAT_DOUBLE = layout::NUMERIC_REGION + 0x08;   // "  = %lg"
constexpr uint16_t FORMAT_LONG = layout::NUMERIC_REGION + 0x10;     // "  = %ld"
constexpr uint16_t FORMAT_INTEGER = layout::NUMERIC_REGION + 0x18;  // "  = %d "
// The sign byte of longMultiply and longDivide.
constexpr uint16_t LONG_SIGN_FLAGS = layout::NUMERIC_REGION + 0x20;
// From here to layout::NUMERIC_REGION_END: the library's constants, texts and buffers.
constexpr uint16_t LIBRARY_DATA = layout::NUMERIC_REGION + 0x22;

}  // namespace rts86::numeric_layout
