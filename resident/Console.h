#pragma once
// The module's console primitives, over DOS's character functions. Two families:
// '$'-terminated texts of the resident code segment with single keys read with echo
// (the error banner and the debugger), and NUL-terminated texts of the resident data
// segment written a character at a time with a line feed as CR LF (the formatted
// output, the numeric library's report, the start-up's failure message).

#include <cstdint>
#include <optional>

#include "resident/Resident.h"

namespace rts86 {

// Writes the text at segment:offset up to, not including, its first '$' (DOS 09h).
void printText(const Resident& r, uint16_t segment, uint16_t offset);

// printText of the resident code segment's text at `offset`.
inline void printCodeText(const Resident& r, uint16_t offset) {
  printText(r, r.codeSegment(), offset);
}

// Prints CR LF.
void printNewLine(const Resident& r);

// Waits for one key and echoes it (DOS 01h). nullopt: the program was ended while it
// waited; the caller leaves with Leave::ended.
std::optional<uint8_t> readKey(const Resident& r);

// Writes one character; a line feed is written as CR then LF.
void writeChar(const Resident& r, uint8_t c);

// writeChar for each byte of the NUL-terminated text at `offset` in the resident data
// segment.
void writeText(const Resident& r, uint16_t offset);

// writeText of the text at segment:offset, for the start-up, which writes before any
// copy is installed. A text without its NUL ends after one lap of the segment.
void writeTextAt(Dos& dos, const AddressSpace& memory, uint16_t segment, uint16_t offset);

}  // namespace rts86
