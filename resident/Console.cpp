#include "resident/Console.h"

#include "resident/CoreTexts.h"

namespace rts86 {

void printText(const Resident& r, uint16_t segment, uint16_t offset) {
  r.dos().writeDollarText(segment, offset);
}

void printNewLine(const Resident& r) {
  printCodeText(r, core_text::NEW_LINE);
}

std::optional<uint8_t> readKey(const Resident& r) {
  return r.dos().readKeyWithEcho();
}

namespace {

void writeCharTo(Dos& dos, uint8_t c) {
  if (c == '\n') dos.writeChar('\r');
  dos.writeChar(c);
}

}  // namespace

void writeChar(const Resident& r, uint8_t c) {
  writeCharTo(r.dos(), c);
}

void writeText(const Resident& r, uint16_t offset) {
  writeTextAt(r.dos(), r.memory(), r.dataSegment(), offset);
}

void writeTextAt(Dos& dos, const AddressSpace& memory, uint16_t segment, uint16_t offset) {
  for (uint32_t n = 0; n < 0x10000; ++n) {
    const uint8_t c = memory.read8(segment, static_cast<uint16_t>(offset + n));
    if (c == 0) break;
    writeCharTo(dos, c);
  }
}

}  // namespace rts86
