#pragma once
// MZ .EXE programs: a header (signature, sizes, the memory asked for, SS:SP and CS:IP,
// a table of relocations), then the load module, laid at the paragraph after the
// prefix; every relocated word gets the load segment added.

#include <cstdint>
#include <span>

#include "host/loader/ProgramImage.h"
#include "machine/AddressSpace.h"

namespace rts86::host {

// Offsets of the MZ header's words.
namespace mz {
constexpr uint16_t SIGNATURE = 0x00;
constexpr uint16_t LAST_PAGE_BYTES = 0x02;
constexpr uint16_t PAGE_COUNT = 0x04;
constexpr uint16_t RELOCATION_COUNT = 0x06;
constexpr uint16_t HEADER_PARAGRAPHS = 0x08;
constexpr uint16_t MIN_EXTRA_PARAGRAPHS = 0x0A;
constexpr uint16_t MAX_EXTRA_PARAGRAPHS = 0x0C;
constexpr uint16_t INITIAL_SS = 0x0E;
constexpr uint16_t INITIAL_SP = 0x10;
constexpr uint16_t INITIAL_IP = 0x14;
constexpr uint16_t INITIAL_CS = 0x16;
constexpr uint16_t RELOCATION_TABLE = 0x18;
constexpr uint16_t HEADER_BYTES = 0x1C;  // the fixed part
constexpr uint16_t PAGE_BYTES = 512;
}  // namespace mz

// True when the file starts with an MZ signature ("MZ", or "ZM" as some linkers wrote).
bool hasMzSignature(std::span<const uint8_t> file);

// Checks an .EXE file: signature, header and load module inside the file, relocation
// table inside the file, every relocation inside the load module. The image views `file`.
ParsedProgram parseExeProgram(std::span<const uint8_t> file);

// Copies the load module to psp + 10h, applies the relocations and returns the entry
// state. The block (blockParagraphs, counting the prefix) must hold image.minParagraphs
// after the prefix.
EntryState placeExeProgram(const ProgramImage& image, AddressSpace& memory, uint16_t psp,
                           uint32_t blockParagraphs);

// Lays a load module at loadSegment:0000h, every relocation adding `relocation` to its
// word: the program's own load segment for placeExeProgram, any factor for an overlay.
// A .COM image has no relocations and is laid as it is.
void placeLoadModule(const ProgramImage& image, AddressSpace& memory, uint16_t loadSegment,
                     uint16_t relocation);

}  // namespace rts86::host
