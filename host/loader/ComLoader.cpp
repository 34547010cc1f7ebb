#include "host/loader/ComLoader.h"

#include <algorithm>
#include <string>

namespace rts86::host {
namespace {

constexpr uint16_t COM_ORIGIN = 0x0100;
// Room the program needs beyond its bytes: the prefix is counted apart, this is stack.
constexpr uint32_t COM_STACK_BYTES = 0x100;

uint32_t paragraphsFor(uint32_t bytes) {
  return (bytes + 15) / 16;
}

}  // namespace

ParsedProgram parseComProgram(std::span<const uint8_t> file) {
  // Nothing to run but what the memory after the prefix happens to hold.
  if (file.empty()) return LoadError{"empty file (no program in it)"};
  if (file.size() > MAX_COM_BYTES) {
    return LoadError{"too large for a .COM program (" + std::to_string(file.size()) +
                     " bytes, at most " + std::to_string(MAX_COM_BYTES) + ")"};
  }
  ProgramImage image;
  image.kind = ProgramKind::com;
  image.module = file;
  image.minParagraphs = paragraphsFor(static_cast<uint32_t>(file.size()) + COM_STACK_BYTES);
  // A .COM asks for everything; its segment is 64 KiB.
  image.maxParagraphs = 0xFFFF;
  return image;
}

EntryState placeComProgram(const ProgramImage& image, AddressSpace& memory, uint16_t psp,
                           uint32_t blockParagraphs) {
  for (size_t i = 0; i < image.module.size(); ++i) {
    memory.write8(psp, static_cast<uint16_t>(COM_ORIGIN + i), image.module[i]);
  }
  // The stack's top: the end of the segment, or of the block when that comes first.
  const uint32_t segmentBytes = std::min<uint32_t>(blockParagraphs * 16, 0x10000);
  const auto sp = static_cast<uint16_t>(segmentBytes - 2);
  memory.write16(psp, sp, 0);
  return EntryState{psp, COM_ORIGIN, psp, sp};
}

}  // namespace rts86::host
