#pragma once
// Telling a program file's kind and checking it, as DOS does before giving it memory.

#include <cstdint>
#include <span>
#include <string_view>

#include "host/loader/ProgramImage.h"
#include "machine/AddressSpace.h"

namespace rts86::host {

// An MZ signature makes an .EXE, whatever the name; a file named *.EXE without one is
// rejected (bad signature); anything else is a .COM.
ParsedProgram parseProgram(std::span<const uint8_t> file, std::string_view fileName);

// How many paragraphs, counting the prefix, a program's block gets when the largest free
// block has `available` paragraphs and the program needs minParagraphs and asks for
// maxParagraphs beyond its prefix: as much as it asks for, at most what is there. Zero
// when even its minimum does not fit.
uint32_t programBlockParagraphs(uint32_t minParagraphs, uint32_t maxParagraphs, uint32_t available);

// Lays the image in its block (the prefix at psp is the caller's).
EntryState placeProgram(const ProgramImage& image, AddressSpace& memory, uint16_t psp,
                        uint32_t blockParagraphs);

}  // namespace rts86::host
