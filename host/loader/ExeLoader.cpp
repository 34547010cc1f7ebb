#include "host/loader/ExeLoader.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace rts86::host {
namespace {

uint16_t word(std::span<const uint8_t> file, size_t offset) {
  return static_cast<uint16_t>(file[offset] | (file[offset + 1] << 8));
}

uint32_t paragraphsFor(uint32_t bytes) {
  return (bytes + 15) / 16;
}

std::string address(uint16_t segment, uint16_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

// The bytes of the file that the header claims: whole pages, the last one counted by
// its byte count (0 meaning a full page).
uint32_t claimedFileBytes(std::span<const uint8_t> file) {
  const uint32_t pages = word(file, mz::PAGE_COUNT);
  const uint32_t lastPage = word(file, mz::LAST_PAGE_BYTES);
  if (pages == 0) return 0;
  if (lastPage == 0 || lastPage >= mz::PAGE_BYTES) return pages * mz::PAGE_BYTES;
  return (pages - 1) * mz::PAGE_BYTES + lastPage;
}

}  // namespace

bool hasMzSignature(std::span<const uint8_t> file) {
  if (file.size() < 2) return false;
  return (file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M');
}

ParsedProgram parseExeProgram(std::span<const uint8_t> file) {
  if (!hasMzSignature(file)) return LoadError{"bad signature (no MZ header)"};
  if (file.size() < mz::HEADER_BYTES) {
    return LoadError{"header outside the file (" + std::to_string(file.size()) +
                     " bytes, the MZ header needs " + std::to_string(mz::HEADER_BYTES) + ")"};
  }
  const uint32_t headerBytes = uint32_t{word(file, mz::HEADER_PARAGRAPHS)} * 16;
  const uint32_t imageEnd = claimedFileBytes(file);
  if (headerBytes < mz::HEADER_BYTES || headerBytes > file.size() || headerBytes > imageEnd) {
    return LoadError{"header outside the file (header of " + std::to_string(headerBytes) +
                     " bytes, image ending at " + std::to_string(imageEnd) + ", file of " +
                     std::to_string(file.size()) + ")"};
  }
  if (imageEnd > file.size()) {
    return LoadError{"image outside the file (it ends at byte " + std::to_string(imageEnd) +
                     ", the file has " + std::to_string(file.size()) + ")"};
  }
  const uint32_t count = word(file, mz::RELOCATION_COUNT);
  const uint32_t table = word(file, mz::RELOCATION_TABLE);
  if (table + count * 4 > file.size()) {
    return LoadError{"relocation table outside the file (" + std::to_string(count) +
                     " entries at byte " + std::to_string(table) + ")"};
  }

  ProgramImage image;
  image.kind = ProgramKind::exe;
  image.module = file.subspan(headerBytes, imageEnd - headerBytes);
  const auto moduleBytes = static_cast<uint32_t>(image.module.size());
  image.relocations.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const Relocation r{word(file, table + 4 * i + 2), word(file, table + 4 * i)};
    const uint32_t at = uint32_t{r.segment} * 16 + r.offset;
    if (at + 2 > moduleBytes) {
      return LoadError{"relocation " + std::to_string(i) + " outside the image (" +
                       address(r.segment, r.offset) + ", the image has " +
                       std::to_string(moduleBytes) + " bytes)"};
    }
    image.relocations.push_back(r);
  }
  const uint32_t moduleParagraphs = paragraphsFor(moduleBytes);
  image.minParagraphs = moduleParagraphs + word(file, mz::MIN_EXTRA_PARAGRAPHS);
  image.maxParagraphs =
      std::max(image.minParagraphs, moduleParagraphs + word(file, mz::MAX_EXTRA_PARAGRAPHS));
  image.ss = word(file, mz::INITIAL_SS);
  image.sp = word(file, mz::INITIAL_SP);
  image.ip = word(file, mz::INITIAL_IP);
  image.cs = word(file, mz::INITIAL_CS);
  return image;
}

void placeLoadModule(const ProgramImage& image, AddressSpace& memory, uint16_t loadSegment,
                     uint16_t relocation) {
  uint8_t* bytes = memory.data();
  const uint32_t base = AddressSpace::linear(loadSegment, 0);
  for (size_t i = 0; i < image.module.size(); ++i) {
    bytes[(base + i) & AddressSpace::kMask] = image.module[i];
  }
  memory.wrote(base, static_cast<uint32_t>(image.module.size()));
  for (const Relocation& r : image.relocations) {
    const auto segment = static_cast<uint16_t>(loadSegment + r.segment);
    memory.write16(segment, r.offset,
                   static_cast<uint16_t>(memory.read16(segment, r.offset) + relocation));
  }
}

EntryState placeExeProgram(const ProgramImage& image, AddressSpace& memory, uint16_t psp,
                           uint32_t) {
  const auto load = static_cast<uint16_t>(psp + PREFIX_PARAGRAPHS);
  placeLoadModule(image, memory, load, load);
  return EntryState{static_cast<uint16_t>(load + image.cs), image.ip,
                    static_cast<uint16_t>(load + image.ss), image.sp};
}

}  // namespace rts86::host
