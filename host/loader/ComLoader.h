#pragma once
// .COM programs: the file is the load module, laid at prefix:0100h; all four segment
// registers hold the prefix and the stack starts at the top of the 64 KiB segment (or of
// the block, if that is smaller) with a zero word on it, so that RET ends the program
// through the INT 20h at prefix:0000h.

#include <cstdint>
#include <span>

#include "host/loader/ProgramImage.h"
#include "machine/AddressSpace.h"

namespace rts86::host {

// The largest .COM: its segment also holds the prefix and the stack's first word.
constexpr uint32_t MAX_COM_BYTES = 0xFF00;

// Checks a .COM file: one byte at least, MAX_COM_BYTES at most. The image views `file`.
ParsedProgram parseComProgram(std::span<const uint8_t> file);

// Copies the image to psp:0100h and pushes the zero word. blockParagraphs counts the
// prefix; the block must hold image.minParagraphs after it.
EntryState placeComProgram(const ProgramImage& image, AddressSpace& memory, uint16_t psp,
                           uint32_t blockParagraphs);

}  // namespace rts86::host
