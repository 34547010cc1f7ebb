// Which procedure records rts86 reports as none: names a compiler cannot have made, line
// tables that wrap past the segment's start.

#include <gtest/gtest.h>

#include <string>

#include "host/ProcedureRecordCheck.h"

namespace rts86::host {
namespace {

constexpr uint16_t SEGMENT = 0x2000;

// A record at `anchor` with `name` (8 bytes), an upper block of 4 bytes and a line table
// of `lineTableBytes` below it.
ProcedureRecord layRecord(AddressSpace& memory, uint16_t anchor, const std::string& name,
                          uint16_t lineTableBytes) {
  for (size_t i = 0; i < PROCEDURE_NAME_BYTES; ++i) {
    memory.write8(SEGMENT, static_cast<uint16_t>(anchor - 12 + i), static_cast<uint8_t>(name[i]));
  }
  memory.write16(SEGMENT, static_cast<uint16_t>(anchor - 14), 4);
  memory.write16(SEGMENT, anchor, lineTableBytes);
  return {memory, SEGMENT, anchor};
}

TEST(ProcedureRecordCheck, NamesAndLineTables) {
  struct Case {
    std::string name;
    uint16_t anchor;
    uint16_t lineTableBytes;
    std::optional<std::string> fault;
  };
  const std::string badName = "its name has characters no compiler emits";
  const std::string wrapped = "its line table lies outside the segment";
  const Case cases[] = {
      {"FACT    ", 0x0100, 6, std::nullopt},
      {"_X9_long", 0x0100, 6, std::nullopt},
      {"lower   ", 0x0100, 0, std::nullopt},
      {std::string(8, '\0'), 0x0100, 6, badName},
      {"        ", 0x0100, 6, badName},  // no name at all
      {"9LIVES  ", 0x0100, 6, badName},
      {"TWO WORD", 0x0100, 6, badName},
      {"FACT\x80   ", 0x0100, 6, badName},
      {"A$      ", 0x0100, 6, badName},
      // The table ends 18 bytes below the anchor: at 0x20 it may hold 14 bytes, not 15.
      {"FACT    ", 0x0020, 14, std::nullopt},
      {"FACT    ", 0x0020, 15, wrapped},
      {"FACT    ", 0x0010, 1, wrapped},
      // No line table: nothing to place.
      {"FACT    ", 0x0010, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    AddressSpace memory;
    EXPECT_EQ(recordFault(layRecord(memory, c.anchor, c.name, c.lineTableBytes)), c.fault)
        << c.name << " at " << c.anchor;
  }
}

TEST(ProcedureRecordCheck, PrintableNameDropsThePaddingAndEscapesTheRest) {
  EXPECT_EQ(printableName({'F', 'A', 'C', 'T', ' ', ' ', ' ', ' '}), "FACT");
  EXPECT_EQ(printableName({0, 'A', 0x1B, '\\', ' ', 'B', ' ', ' '}), "\\x00A\\x1B\\x5C B");
}

}  // namespace
}  // namespace rts86::host
