#pragma once
// The flags of an 8-bit subtraction, as the 8086's CMP sets them.

#include <cstdint>

namespace rts86 {

// CF, PF, AF, ZF, SF and OF of the 8-bit subtraction a - b; every other bit is 0.
// Equal bytes give ZF and PF (the flags of 0 - 0).
uint16_t byteSubtractionFlags(uint8_t a, uint8_t b);

}  // namespace rts86
