#pragma once
// Byte runs in the emulated memory, moved as the 8086's MOVSB and STOSB move them with
// DF clear: one byte at a time from the lowest address up, each offset advancing and
// wrapping inside its segment.

#include <cstdint>

#include "machine/AddressSpace.h"

namespace rts86 {

// The blank: the only fill byte of fixed-length strings and the byte that a shorter
// string is taken as extended with.
constexpr uint8_t BLANK = 0x20;

// Copies `count` bytes from fromSegment:fromOffset to toSegment:toOffset and leaves both
// offsets past the run. Each byte is read after the one before it was written, so a
// target that overlaps its source a little higher up repeats the source's first bytes.
void copyBytes(AddressSpace& memory, uint16_t fromSegment, uint16_t& fromOffset, uint16_t toSegment,
               uint16_t& toOffset, uint16_t count);

// Writes `count` blanks at segment:offset and leaves the offset past them.
void fillBlanks(AddressSpace& memory, uint16_t segment, uint16_t& offset, uint16_t count);

}  // namespace rts86
