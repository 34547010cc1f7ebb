#pragma once
// The two views of a listed value: the raw view in the variable line's value text (the
// text of a string, hexadecimal words for everything else), and the formatted view of
// a number, printed by printFormatted on the ResidentStack.

#include <cstdint>

#include "debugger/VariableValue.h"
#include "machine/CallerContext.h"
#include "resident/Resident.h"

namespace rts86 {

// The first `length` bytes of the text as the value text, ended by '$'.
void writeStringView(const Resident& r, ValueAddress value, uint16_t length);

// Copies the first 8 bytes of the value into operandBuffer (words 0 to 3).
void loadOperandBuffer(const Resident& r, ValueAddress value);

// length / 2 words in memory order, each formatHex and a blank, ended by '$'; a length
// of 0 or 1 gives one word, the first byte sign-extended. At most the 10 words that fit
// the value text with its terminator are shown.
void writeRawView(const Resident& r, ValueAddress value, uint16_t length);

// The formatted view of an integer of length 2 (%d) or 3 and more (%ld), a REAL (%g,
// widened to a DOUBLE) or a DOUBLE (%lg), from operandBuffer; nothing for other types.
// printFormatted runs on the ResidentStack, the client's SS and SP kept meanwhile in
// operandBuffer words 2 and 3.
void printFormattedView(const Resident& r, CallerContext& ctx, uint8_t typeCode, uint16_t length);

}  // namespace rts86
