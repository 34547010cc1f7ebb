#include "tests/debugger/TableBuilder.h"

namespace rts86::testing {

void TableBuilder::byte(uint8_t b) {
  memory_.write8(segment_, next_, b);
  next_ = static_cast<uint16_t>(next_ + 1);
}

void TableBuilder::word(uint16_t w) {
  byte(static_cast<uint8_t>(w));
  byte(static_cast<uint8_t>(w >> 8));
}

void TableBuilder::text(const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) byte(static_cast<uint8_t>(i < s.size() ? s[i] : ' '));
}

void TableBuilder::fill(uint16_t count, uint8_t b) {
  for (uint16_t i = 0; i < count; ++i) byte(b);
}

void TableBuilder::lineTable(const ProcedureSpec& spec) {
  const uint16_t start = next_;
  word(spec.lineBase);
  word(static_cast<uint16_t>(spec.codeBase - (start + 2)));
  uint16_t line = spec.lineBase;
  uint16_t offset = spec.codeBase;
  for (const LineMark& mark : spec.lines) {
    const auto lineDelta = static_cast<uint16_t>(mark.line - line);
    const auto offsetDelta = static_cast<uint16_t>(mark.codeOffset - offset);
    if (lineDelta < 0xFF) {
      byte(static_cast<uint8_t>(lineDelta));
    } else {
      byte(0xFF);
      byte(0xA5);  // not read
      word(lineDelta);
      byte(0x5A);  // not read
    }
    if (offsetDelta < 0xFF) {
      byte(static_cast<uint8_t>(offsetDelta));
    } else {
      byte(0xFF);
      word(offsetDelta);
    }
    line = mark.line;
    offset = mark.codeOffset;
  }
}

uint16_t TableBuilder::lay(const ProcedureSpec& spec) {
  for (const VariableSpec& v : spec.variables) {
    text(v.name, 8);
    word(v.offset);
    word(static_cast<uint16_t>(v.kind));
    byte(v.typeCode);
    byte(static_cast<uint8_t>(v.entryClass));
    word(v.length);
  }
  word(static_cast<uint16_t>(spec.variables.size() * 16));
  fill(spec.lowerBlock, 0xFF);
  word(spec.lowerBlock);
  const uint16_t lineStart = next_;
  if (!spec.lines.empty()) lineTable(spec);
  const auto lineSize = static_cast<uint16_t>(next_ - lineStart);
  fill(spec.upperBlock, 0xFF);
  word(spec.upperBlock);
  text(spec.name, 8);
  word(0xEEEE);                        // not read
  byte(spec.outermost ? 0xFF : 0x7F);  // bit 7 alone is the outermost flag
  byte(0xEE);                          // not read
  const uint16_t anchor = next_;
  word(lineSize);
  word(4);  // the SegmentTable follows the record
  for (uint16_t segment : spec.segments) {
    word(0xDEAD);  // not read
    word(segment);
  }
  fill(16, 0xCC);  // a gap before the next area
  return anchor;
}

void layFrame(AddressSpace& memory, uint16_t ss, uint16_t bp, uint16_t callerBp, uint16_t callerBx,
              uint16_t returnOffset, uint16_t returnSegment) {
  memory.write16(ss, bp, callerBp);
  memory.write16(ss, static_cast<uint16_t>(bp + 2), callerBx);
  memory.write16(ss, static_cast<uint16_t>(bp + 4), returnOffset);
  memory.write16(ss, static_cast<uint16_t>(bp + 6), returnSegment);
}

void laySlot(AddressSpace& memory, uint16_t ss, uint16_t at, uint16_t offset, uint16_t segment,
             uint16_t length) {
  memory.write16(ss, at, offset);
  memory.write16(ss, static_cast<uint16_t>(at + 2), segment);
  memory.write16(ss, static_cast<uint16_t>(at + 4), length);
  memory.write16(ss, static_cast<uint16_t>(at + 6), 0xBEEF);
}

}  // namespace rts86::testing
