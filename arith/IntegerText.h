#pragma once
// The 16- and 32-bit signed decimals of the formatted output: "-" for a negative value,
// then the magnitude without leading zeros; zero is "0".

#include <cstddef>
#include <cstdint>

namespace rts86 {

constexpr size_t INTEGER_TEXT_CAPACITY = 6;  // "-32768"
constexpr size_t LONG_TEXT_CAPACITY = 11;    // "-2147483648"

// Write the decimal into `out` (no NUL) and return the number of characters.
size_t renderInteger(int16_t value, char* out);

// The digits come from longDivide by 10, quotient and remainder; `signFlags` receives
// the sign byte of its last division, which the caller keeps in longSignFlags.
size_t renderLong(int32_t value, char* out, uint8_t& signFlags);

}  // namespace rts86
