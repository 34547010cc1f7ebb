#pragma once
// The text helpers of the debugger's displays: a signed decimal, a hexadecimal word,
// a hexadecimal number read from the keyboard, and writing text into the image's line
// buffers.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "resident/Resident.h"

namespace rts86 {

// Sign ('+' or '-'), then five digits with leading zeros among the first four shown as
// blanks; the magnitude of a value with bit 15 set is its negation modulo 10000h.
using DecimalText = std::array<char, 6>;
DecimalText formatDecimal(uint16_t value);

// Four lowercase hexadecimal digits, then 'H'; a caller that wants another character
// after the digits writes it over the 'H'.
using HexText = std::array<char, 5>;
HexText formatHex(uint16_t value);

// Up to four hexadecimal digits '0'-'9', 'a'-'f', each echoed. The value is shifted
// left by four before each key is read, so input ended early by any other key (which is
// consumed) comes out shifted once more than the digits typed: 1, 2, Enter give 120h.
// nullopt: the console's input ended.
std::optional<uint16_t> readHex(const Resident& r);

// Copies characters into the resident code segment at `offset`.
void writeCodeChars(const Resident& r, uint16_t offset, std::span<const char> chars);
void writeCodeBytes(const Resident& r, uint16_t offset, std::span<const uint8_t> bytes);

}  // namespace rts86
