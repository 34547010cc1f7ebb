#include "host/loader/ProgramLoader.h"

#include <algorithm>
#include <cctype>

#include "host/loader/ComLoader.h"
#include "host/loader/ExeLoader.h"

namespace rts86::host {
namespace {

bool namedExe(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && std::toupper(static_cast<unsigned char>(ext[1])) == 'E' &&
         std::toupper(static_cast<unsigned char>(ext[2])) == 'X' &&
         std::toupper(static_cast<unsigned char>(ext[3])) == 'E';
}

}  // namespace

ParsedProgram parseProgram(std::span<const uint8_t> file, std::string_view fileName) {
  if (hasMzSignature(file) || namedExe(fileName)) return parseExeProgram(file);
  return parseComProgram(file);
}

uint32_t programBlockParagraphs(uint32_t minParagraphs, uint32_t maxParagraphs,
                                uint32_t available) {
  const uint32_t least = PREFIX_PARAGRAPHS + minParagraphs;
  if (available < least) return 0;
  return std::min(available, PREFIX_PARAGRAPHS + std::max(minParagraphs, maxParagraphs));
}

EntryState placeProgram(const ProgramImage& image, AddressSpace& memory, uint16_t psp,
                        uint32_t blockParagraphs) {
  if (image.kind == ProgramKind::com) {
    return placeComProgram(image, memory, psp, blockParagraphs);
  }
  return placeExeProgram(image, memory, psp, blockParagraphs);
}

}  // namespace rts86::host
