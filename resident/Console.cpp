#include "resident/Console.h"

#include "resident/CoreTexts.h"

namespace rts86 {

void printText(const Resident& r, uint16_t segment, uint16_t offset) {
  r.dos().writeDollarText(segment, offset);
}

void printNewLine(const Resident& r) { printCodeText(r, core_text::NEW_LINE); }

std::optional<uint8_t> readKey(const Resident& r) { return r.dos().readKeyWithEcho(); }

void writeChar(const Resident& r, uint8_t c) {
  if (c == '\n') r.dos().writeChar('\r');
  r.dos().writeChar(c);
}

void writeText(const Resident& r, uint16_t offset) {
  const uint16_t segment = r.dataSegment();
  // A text without its NUL ends after one lap of the segment.
  for (uint32_t n = 0; n < 0x10000; ++n) {
    const uint8_t c = r.memory().read8(segment, static_cast<uint16_t>(offset + n));
    if (c == 0) break;
    writeChar(r, c);
  }
}

}  // namespace rts86
