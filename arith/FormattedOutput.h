#pragma once
// The value text of the variable display: printFormatted with the four formats of the
// resident data segment, and the general form of REAL and DOUBLE values.

#include <cstddef>
#include <cstdint>

#include "arith/NumericLayout.h"

namespace rts86 {

class Resident;

// The offsets of the four formats in the resident data segment.
constexpr uint16_t FORMAT_REAL = numeric_layout::FORMAT_REAL;        // "  = %g "
constexpr uint16_t FORMAT_DOUBLE = numeric_layout::FORMAT_DOUBLE;    // "  = %lg"
constexpr uint16_t FORMAT_LONG = numeric_layout::FORMAT_LONG;        // "  = %ld"
constexpr uint16_t FORMAT_INTEGER = numeric_layout::FORMAT_INTEGER;  // "  = %d "

// Builds the text of the format at `formatOffset` of the resident data segment and
// writes it to the console with writeText. The argument is the value's bytes in memory
// order read as one little-endian number: a DOUBLE pattern for %g and %lg (a REAL
// widened first: packDouble(doubleFromReal(x)).bits), a LONG in the low 32 bits for %ld,
// an INTEGER in the low 16 bits for %d. The line is built in the bottom of the
// ResidentStack, which is only in use while the formatted output runs.
void printFormatted(const Resident& r, uint16_t formatOffset, uint64_t argumentBits);

// Room for the longest general form, "-" and 13 integer digits with 6 decimals.
constexpr size_t GENERAL_TEXT_CAPACITY = 24;

// Writes the general form of a DOUBLE pattern (precision 6) into `out`, which has room
// for GENERAL_TEXT_CAPACITY characters; no NUL. Returns the number of characters.
size_t renderGeneral(uint64_t bits, char* out);

}  // namespace rts86
