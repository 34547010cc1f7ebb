#include "debugger/DebugTables.h"

namespace rts86 {
namespace {

// Field positions relative to the anchor.
constexpr int32_t LINE_TABLE_SIZE = 0;
constexpr int32_t SEGMENT_TABLE_OFFSET = 2;
constexpr int32_t FLAGS_BYTE = -2;
constexpr int32_t NAME = -12;
constexpr int32_t UPPER_BLOCK_SIZE = -14;
constexpr uint8_t OUTERMOST_FLAG = 0x80;
constexpr uint8_t DELTA_ESCAPE = 0xFF;

constexpr uint16_t at(uint16_t base, int32_t delta) {
  return static_cast<uint16_t>(base + delta);
}

}  // namespace

uint16_t ProcedureRecord::word(int32_t fromAnchor) const {
  return memory_->read16(segment_, at(anchor_, fromAnchor));
}

ProcedureName ProcedureRecord::name() const {
  ProcedureName out{};
  for (uint16_t i = 0; i < PROCEDURE_NAME_BYTES; ++i) {
    out[i] = memory_->read8(segment_, at(anchor_, NAME + i));
  }
  return out;
}

bool ProcedureRecord::isOutermost() const {
  return (memory_->read8(segment_, at(anchor_, FLAGS_BYTE)) & OUTERMOST_FLAG) != 0;
}

TableBounds ProcedureRecord::lineTable() const {
  const uint16_t end = at(anchor_, UPPER_BLOCK_SIZE - int32_t{word(UPPER_BLOCK_SIZE)});
  return {at(end, -int32_t{word(LINE_TABLE_SIZE)}), end};
}

TableBounds ProcedureRecord::variableList() const {
  const uint16_t lineStart = lineTable().begin;
  const uint16_t lowerBlock = memory_->read16(segment_, at(lineStart, -2));
  const uint16_t sizeWord = at(lineStart, -4 - int32_t{lowerBlock});
  const uint16_t size = memory_->read16(segment_, sizeWord);
  return {at(sizeWord, -int32_t{size}), sizeWord};
}

uint16_t ProcedureRecord::segmentOfKind(int16_t kind) const {
  const uint16_t table = at(anchor_, word(SEGMENT_TABLE_OFFSET));
  return memory_->read16(segment_, at(table, 4 * int32_t{kind} - 6));
}

LineTableCursor::LineTableCursor(const AddressSpace& memory, uint16_t segment, TableBounds table)
    : memory_(&memory),
      segment_(segment),
      end_(table.end),
      position_(table.begin),
      bytesRead_(4),
      current_{} {
  current_.line = wordAt(0);
  // The code offset base is relative to its own position.
  current_.codeOffset = static_cast<uint16_t>(table.begin + 2 + wordAt(2));
  position_ = at(position_, 4);
}

uint16_t LineTableCursor::byteAt(uint16_t delta) const {
  return memory_->read8(segment_, at(position_, delta));
}

uint16_t LineTableCursor::wordAt(uint16_t delta) const {
  return memory_->read16(segment_, at(position_, delta));
}

LineTableEntry LineTableCursor::next() {
  uint16_t step = 1;
  uint16_t delta = byteAt(0);
  if (delta == DELTA_ESCAPE) {
    delta = wordAt(2);  // FFh, a byte not read, the word, a byte not read
    step = 5;
  }
  current_.line = static_cast<uint16_t>(current_.line + delta);
  position_ = at(position_, step);
  bytesRead_ += step;

  step = 1;
  delta = byteAt(0);
  if (delta == DELTA_ESCAPE) {
    delta = wordAt(1);
    step = 3;
  }
  current_.codeOffset = static_cast<uint16_t>(current_.codeOffset + delta);
  position_ = at(position_, step);
  bytesRead_ += step;
  return current_;
}

bool LineTableCursor::hasMore() const {
  return signedBelow(position_, end_) && bytesRead_ < TABLE_WALK_LIMIT;
}

VariableEntry readVariableEntry(const AddressSpace& memory, uint16_t segment, uint16_t at0) {
  VariableEntry entry{};
  for (uint16_t i = 0; i < PROCEDURE_NAME_BYTES; ++i) {
    entry.name[i] = memory.read8(segment, at(at0, i));
  }
  entry.offset = memory.read16(segment, at(at0, 8));
  entry.kind = static_cast<int16_t>(memory.read16(segment, at(at0, 10)));
  entry.typeCode = memory.read8(segment, at(at0, 12));
  entry.entryClass = memory.read8(segment, at(at0, 13));
  entry.length = memory.read16(segment, at(at0, 14));
  return entry;
}

ReferenceSlot readReferenceSlot(const AddressSpace& memory, uint16_t stackSegment, uint16_t at0) {
  return {memory.read16(stackSegment, at0), memory.read16(stackSegment, at(at0, 2)),
          memory.read16(stackSegment, at(at0, 4))};
}

ClientFrame readClientFrame(const AddressSpace& memory, uint16_t stackSegment, uint16_t bp) {
  return {memory.read16(stackSegment, bp), memory.read16(stackSegment, at(bp, 2)),
          memory.read16(stackSegment, at(bp, 4)), memory.read16(stackSegment, at(bp, 6))};
}

}  // namespace rts86
