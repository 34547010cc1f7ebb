#pragma once
// Lays client debug tables and frames in memory as the compiler would, so that the
// debugger's tests read like the program they describe.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/AddressSpace.h"

namespace rts86::testing {

// A source line and the code offset where it begins (absolute, not deltas).
struct LineMark {
  uint16_t line;
  uint16_t codeOffset;
};

struct VariableSpec {
  std::string name;  // blank-padded to 8
  uint16_t offset;
  int16_t kind;
  uint8_t typeCode;
  uint16_t length;
  char entryClass = 'V';
};

struct ProcedureSpec {
  std::string name{};  // blank-padded to 8
  bool outermost = false;
  uint16_t lineBase = 0;
  uint16_t codeBase = 0;          // absolute base code offset
  std::vector<LineMark> lines{};  // empty: no LineTable, size 0
  std::vector<VariableSpec> variables{};
  std::vector<uint16_t> segments{};  // the SegmentTable's segment words
  // The skipped blocks, filled with FFh so that a misread shows.
  uint16_t lowerBlock = 3;
  uint16_t upperBlock = 5;
};

// Lays debug areas one after another in `segment`, upward from `start`.
class TableBuilder {
 public:
  TableBuilder(AddressSpace& memory, uint16_t segment, uint16_t start)
      : memory_(memory), segment_(segment), next_(start) {}

  // Lays the procedure's debug area (variable list, blocks, LineTable, record and its
  // SegmentTable) and returns its anchor. Deltas of 255 and more take the escapes.
  uint16_t lay(const ProcedureSpec& spec);

  uint16_t segment() const { return segment_; }

 private:
  void byte(uint8_t b);
  void word(uint16_t w);
  void text(const std::string& s, size_t width);
  void fill(uint16_t count, uint8_t b);
  void lineTable(const ProcedureSpec& spec);

  AddressSpace& memory_;
  uint16_t segment_;
  uint16_t next_;
};

// A ClientFrame at `bp` of the stack segment.
void layFrame(AddressSpace& memory, uint16_t ss, uint16_t bp, uint16_t callerBp, uint16_t callerBx,
              uint16_t returnOffset, uint16_t returnSegment);

// A ReferenceSlot at `at` of the stack segment; its unused fourth word is garbage.
void laySlot(AddressSpace& memory, uint16_t ss, uint16_t at, uint16_t offset, uint16_t segment,
             uint16_t length);

}  // namespace rts86::testing
