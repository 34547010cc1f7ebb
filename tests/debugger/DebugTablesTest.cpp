#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/DebugTables.h"
#include "debugger/Location.h"
#include "tests/debugger/TableBuilder.h"

namespace rts86 {
namespace {

using testing::TableBuilder;

constexpr uint16_t kSegment = 0x2000;

std::string nameOf(const ProcedureRecord& record) {
  const ProcedureName name = record.name();
  return {name.begin(), name.end()};
}

class DebugTables : public ::testing::Test {
 protected:
  AddressSpace memory;
  TableBuilder tables{memory, kSegment, 0x0400};
};

TEST_F(DebugTables, RecordFieldsAreFoundFromTheAnchor) {
  const uint16_t anchor = tables.lay({.name = "COMPUTE",
                                      .lineBase = 7,
                                      .codeBase = 0x0100,
                                      .lines = {{7, 0x0100}, {9, 0x0108}},
                                      .variables = {{"A", 0, 0, 2, 2}, {"B", 2, 0, 2, 2}},
                                      .segments = {0x3000, 0x3100},
                                      .lowerBlock = 7,
                                      .upperBlock = 11});
  const ProcedureRecord record{memory, kSegment, anchor};
  EXPECT_EQ(nameOf(record), "COMPUTE ");
  EXPECT_FALSE(record.isOutermost());
  EXPECT_TRUE(record.hasLineTable());
  // 32 bytes of variables, their size word, the lower block and its size word.
  const TableBounds variables = record.variableList();
  EXPECT_EQ(variables.begin, 0x0400);
  EXPECT_EQ(variables.end, 0x0420);
  const TableBounds lines = record.lineTable();
  EXPECT_EQ(lines.begin, 0x0420 + 2 + 7 + 2);
  EXPECT_EQ(lines.end, lines.begin + 8);  // header and two one-byte entries
  EXPECT_EQ(record.segmentOfKind(2), 0x3000);
  EXPECT_EQ(record.segmentOfKind(3), 0x3100);

  const uint16_t outer = tables.lay({.name = "MAIN", .outermost = true});
  EXPECT_TRUE((ProcedureRecord{memory, kSegment, outer}.isOutermost()));
}

TEST_F(DebugTables, RecordWithoutLineTableStillHasItsVariables) {
  const uint16_t anchor = tables.lay({.name = "NOLINES", .variables = {{"X", 0, 0, 2, 2}}});
  const ProcedureRecord record{memory, kSegment, anchor};
  EXPECT_FALSE(record.hasLineTable());
  EXPECT_EQ(record.lineTable().begin, record.lineTable().end);
  EXPECT_EQ(record.variableList().begin, 0x0400);
  EXPECT_EQ(record.variableList().end, 0x0410);
}

TEST_F(DebugTables, LineTableReadsBothDeltaForms) {
  // Hand-laid at 0100h: line base 10, code offset base (0102h + 00FEh) = 0200h, then
  //   line +0 (00), offset +0 (00)
  //   line +254 (FE), offset +254 (FE)
  //   line +255 (FF xx FF 00 xx), offset +255 (FF FF 00)
  //   line +1000 (FF xx E8 03 xx), offset +4660 (FF 34 12)
  const std::vector<uint8_t> bytes = {0x0A, 0x00, 0xFE, 0x00, 0x00, 0x00, 0xFE, 0xFE,
                                      0xFF, 0x11, 0xFF, 0x00, 0x22, 0xFF, 0xFF, 0x00,
                                      0xFF, 0x33, 0xE8, 0x03, 0x44, 0xFF, 0x34, 0x12};
  for (size_t i = 0; i < bytes.size(); ++i) {
    memory.write8(kSegment, static_cast<uint16_t>(0x100 + i), bytes[i]);
  }
  LineTableCursor cursor{memory, kSegment, {0x0100, static_cast<uint16_t>(0x100 + bytes.size())}};
  const std::pair<uint16_t, uint16_t> expected[] = {
      {10, 0x0200}, {264, 0x02FE}, {519, 0x03FD}, {1519, 0x1631}};
  for (const auto& [line, offset] : expected) {
    ASSERT_TRUE(cursor.hasMore());
    const LineTableEntry entry = cursor.next();
    EXPECT_EQ(entry.line, line);
    EXPECT_EQ(entry.codeOffset, offset);
  }
  EXPECT_FALSE(cursor.hasMore());
}

TEST_F(DebugTables, LineLookupFindsTheEntryCoveringTheOffset) {
  const uint16_t anchor = tables.lay({.name = "P",
                                      .lineBase = 10,
                                      .codeBase = 0x0100,
                                      .lines = {{10, 0x0100},
                                                {12, 0x0120},
                                                {300, 0x0140},     // a line escape
                                                {301, 0x0300}}});  // an offset escape
  const ProcedureRecord record{memory, kSegment, anchor};
  const std::pair<uint16_t, int16_t> cases[] = {
      {0x00FF, -1},  {0x0100, 10},  {0x011F, 10},  {0x0120, 12}, {0x013F, 12}, {0x0140, 300},
      {0x02FF, 300}, {0x0300, 301}, {0x7FFF, 301}, {0x8000, -1},  // signed: below every entry
  };
  for (const auto& [offset, line] : cases) EXPECT_EQ(lineOf(record, offset), line) << offset;
}

TEST_F(DebugTables, WalksEndOnTablesThatNeverReachTheirEnd) {
  // E = 7FFFh and an even start: a walk of two-byte zero entries steps from 7FFEh to
  // 8000h, which is below E again when compared with sign.
  memory.write16(kSegment, 0x800D, 15);  // line table size: S = 7FF0h
  memory.write16(kSegment, 0x7FFF, 0);   // upper block size at anchor - 14
  memory.write16(kSegment, 0x7FF2, static_cast<uint16_t>(0x0010 - 0x7FF2));
  const ProcedureRecord record{memory, kSegment, 0x800D};
  EXPECT_EQ(record.lineTable().end, 0x7FFF);
  EXPECT_EQ(lineOf(record, 0x7FFF), 0);
}

TEST(DebugFrames, FrameAndSlotWordsWrapInsideTheStackSegment) {
  AddressSpace memory;
  testing::layFrame(memory, 0x4000, 0xFFFC, 0x1111, 0x2222, 0x3333, 0x4444);
  const ClientFrame frame = readClientFrame(memory, 0x4000, 0xFFFC);
  EXPECT_EQ(frame.callerFrame, 0x1111);
  EXPECT_EQ(frame.callerRecord, 0x2222);
  EXPECT_EQ(frame.returnOffset, 0x3333);
  EXPECT_EQ(frame.returnSegment, 0x4444);
  EXPECT_EQ(memory.read16(0x4000, 0x0000), 0x3333);

  testing::laySlot(memory, 0x4000, 0xFFFE, 0x0102, 0x0304, 0x0506);
  const ReferenceSlot slot = readReferenceSlot(memory, 0x4000, 0xFFFE);
  EXPECT_EQ(slot.offset, 0x0102);
  EXPECT_EQ(slot.segment, 0x0304);
  EXPECT_EQ(slot.length, 0x0506);
}

}  // namespace
}  // namespace rts86
