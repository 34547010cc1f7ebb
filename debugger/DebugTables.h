#pragma once
// The client's debug tables and frames as the debugger reads them. Everything is read
// through the address space with 16-bit offset wrap, and every walk is bounded, so no
// table or frame can make the debugger read outside memory or loop for ever. The
// tables are trusted otherwise: inconsistent ones show wrong names, lines or values.

#include <array>
#include <cstdint>

#include "machine/AddressSpace.h"

namespace rts86 {

// Table positions and code offsets compare as signed 16-bit numbers: a procedure's
// tables and code lie all below or all above 8000h.
constexpr bool signedBelow(uint16_t a, uint16_t b) {
  return static_cast<int16_t>(a) < static_cast<int16_t>(b);
}

// No walk reads more than one lap of a segment.
constexpr uint32_t TABLE_WALK_LIMIT = 0x10000;

constexpr uint16_t PROCEDURE_NAME_BYTES = 8;
using ProcedureName = std::array<uint8_t, PROCEDURE_NAME_BYTES>;

// [begin, end) of a table, as positions in the record's code segment.
struct TableBounds {
  uint16_t begin;
  uint16_t end;
};

// The ProcedureRecord whose anchor (the client's BX) lies at `anchor` of `segment`, the
// code segment of the location being shown. Small and cheap: it reads on demand.
class ProcedureRecord {
 public:
  ProcedureRecord(const AddressSpace& memory, uint16_t segment, uint16_t anchor)
      : memory_(&memory), segment_(segment), anchor_(anchor) {}

  const AddressSpace& memory() const { return *memory_; }
  uint16_t segment() const { return segment_; }
  uint16_t anchor() const { return anchor_; }

  // The 8 bytes at anchor - 12, as stored.
  ProcedureName name() const;
  // Bit 7 of the flags byte at anchor - 2: the outermost procedure has no caller.
  bool isOutermost() const;
  // The line table size at the anchor is not 0.
  bool hasLineTable() const { return word(0) != 0; }
  // S and E of the LineTable; S = E when the size is 0.
  TableBounds lineTable() const;
  // P - n and P of the VariableEntry list (found with a line table size of 0 as well).
  TableBounds variableList() const;
  // The segment that SegmentTable entry (kind - 2) gives, for a kind of 2 and above.
  uint16_t segmentOfKind(int16_t kind) const;

 private:
  uint16_t word(int32_t fromAnchor) const;

  const AddressSpace* memory_;
  uint16_t segment_;
  uint16_t anchor_;
};

// One source line and the code offset where it begins.
struct LineTableEntry {
  uint16_t line;
  uint16_t codeOffset;
};

// Reads the entries of a LineTable one after another, both delta forms: a line delta
// is one byte 0 to 254 or FFh, a byte, a word, a byte; a code offset delta is one byte
// 0 to 254 or FFh and a word. The sums wrap at 10000h.
class LineTableCursor {
 public:
  LineTableCursor(const AddressSpace& memory, uint16_t segment, TableBounds table);

  // Reads the next entry; its line and code offset are the running sums.
  LineTableEntry next();
  // The position is still below E (signed), and the walk has read less than one lap.
  bool hasMore() const;

 private:
  uint16_t byteAt(uint16_t delta) const;
  uint16_t wordAt(uint16_t delta) const;

  const AddressSpace* memory_;
  uint16_t segment_;
  uint16_t end_;
  uint16_t position_;
  uint32_t bytesRead_;
  LineTableEntry current_;
};

// A VariableEntry of 16 bytes.
constexpr uint16_t VARIABLE_ENTRY_BYTES = 16;
constexpr uint32_t VARIABLE_WALK_LIMIT = TABLE_WALK_LIMIT / VARIABLE_ENTRY_BYTES;
constexpr int16_t KIND_FRAME = 0;
constexpr int16_t KIND_CODE = 1;
constexpr int16_t KIND_FIRST_SEGMENT = 2;
constexpr int16_t KIND_REFERENCE = -2;
constexpr uint8_t TYPE_INTEGER = 2;
constexpr uint8_t TYPE_REAL = 3;
constexpr uint8_t TYPE_DOUBLE = 4;
constexpr uint8_t TYPE_STRING = 6;
constexpr uint8_t CLASS_VARIABLE = 'V';
constexpr uint8_t CLASS_ARRAY = 'A';

struct VariableEntry {
  ProcedureName name;
  uint16_t offset;
  int16_t kind;
  uint8_t typeCode;
  uint8_t entryClass;
  uint16_t length;  // 0: the length of the ReferenceSlot
};
VariableEntry readVariableEntry(const AddressSpace& memory, uint16_t segment, uint16_t at);

// A reference slot's first three words, in the stack segment.
struct ReferenceSlot {
  uint16_t offset;  // a string's: the stack offset of the far pointer to its text
  uint16_t segment;
  uint16_t length;
};
ReferenceSlot readReferenceSlot(const AddressSpace& memory, uint16_t stackSegment, uint16_t at);

// The links of a ClientFrame at frame pointer `bp` of the stack segment.
struct ClientFrame {
  uint16_t callerFrame;
  uint16_t callerRecord;
  uint16_t returnOffset;
  uint16_t returnSegment;
};
ClientFrame readClientFrame(const AddressSpace& memory, uint16_t stackSegment, uint16_t bp);

}  // namespace rts86
