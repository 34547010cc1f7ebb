#pragma once
// Laying and starting the module's program, as DOS would load and run it.

#include <cstdint>

#include "machine/AddressSpace.h"
#include "resident/Dos.h"
#include "resident/Leave.h"
#include "resident/ResidentLayout.h"

namespace rts86 {

// The code segment of a program whose prefix is at pspSegment.
constexpr uint16_t residentCodeSegment(uint16_t pspSegment) {
  return static_cast<uint16_t>(pspSegment + layout::PSP_PARAGRAPHS);
}
constexpr uint16_t residentDataSegment(uint16_t pspSegment) {
  return static_cast<uint16_t>(pspSegment + layout::PSP_PARAGRAPHS + layout::CODE_PARAGRAPHS);
}

// What the DOS loader does with the program file: lays the code and data segments
// after the prefix at pspSegment (the prefix itself is DOS's). The memory DOS gave the
// program must hold layout::IMAGE_PARAGRAPHS paragraphs after the prefix.
void loadResidentImage(AddressSpace& memory, uint16_t pspSegment);

// The program's entry: checks its memory (prefix word 2), and either writes "not
// enough memory" and ends with status 2, or installs the vectors 60h and 61h and ends
// through interrupt 27h keeping the prefix, the code and 1,536 bytes of data. Always
// returns Leave::ended.
Leave startup(AddressSpace& memory, Dos& dos, uint16_t pspSegment);

}  // namespace rts86
