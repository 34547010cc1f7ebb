#pragma once
// The numeric library's overflow report: "errno=", the code in decimal and
// "  *Overflow*", with no line end, so the client's next output follows on that line.

#include <cstdint>

namespace rts86 {

class Resident;

constexpr uint16_t NUM_ERR_OVERFLOW = 31;

// Stores the code in numericErrorCode, then writes the report to the console.
void reportNumericError(const Resident& r, uint16_t code);

}  // namespace rts86
