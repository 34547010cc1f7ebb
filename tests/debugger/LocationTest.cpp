#include <gtest/gtest.h>

#include <string>

#include "tests/debugger/DebuggerFixture.h"

namespace rts86 {
namespace {

class Location : public testing::DebuggerFixture {
 protected:
  // Stops with the break service at `ip` of `record` and quits.
  std::string stopAndQuit(uint16_t record, uint16_t ip) {
    dos.type("z");
    EXPECT_EQ(serviceAt(SVC_BREAK, record, kMainFrame, ip), Leave::ended);
    return dos.takeOutput();
  }
};

TEST_F(Location, LineNumbersShowWithTheirSignInSixColumns) {
  const std::pair<uint16_t, const char*> cases[] = {
      {42, "+   42"}, {0, "+    0"}, {0xFFFF, "-    1"}, {32767, "+32767"}, {0x8000, "-32768"},
  };
  for (const auto& [line, text] : cases) {
    SCOPED_TRACE(text);
    const uint16_t record = tables.lay(
        {.name = "LINES", .lineBase = line, .codeBase = 0x0500, .lines = {{line, 0x0500}}});
    EXPECT_EQ(stopAndQuit(record, 0x0500), location("LINES", text) + "Debug:z");
  }
}

TEST_F(Location, WithoutALineTableTheReturnOffsetShows) {
  const uint16_t record = tables.lay({.name = "NOLINES"});
  EXPECT_EQ(stopAndQuit(record, 0xBEEF), location("NOLINES", "beefH ") + "Debug:z");
}

TEST_F(Location, AnOffsetBeforeTheFirstEntryIsLineMinusOne) {
  EXPECT_EQ(stopAndQuit(mainRecord, 0x00F0), location("MAIN", "-    1") + "Debug:z");
}

TEST_F(Location, LookupUsesTheEntryCoveringTheReturnOffset) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0x0100, "+    1"}, {0x010F, "+    1"}, {0x0110, "+    2"},
      {0x0130, "+    4"}, {0x7000, "+    4"},
  };
  for (const auto& [ip, text] : cases) {
    EXPECT_EQ(stopAndQuit(mainRecord, ip), location("MAIN", text) + "Debug:z") << ip;
  }
}

TEST_F(Location, ADollarInTheNameEndsThePrintedLine) {
  const uint16_t record =
      tables.lay({.name = "AB$CDEFG", .codeBase = 0x0100, .lines = {{1, 0x0100}}});
  EXPECT_EQ(stopAndQuit(record, 0x0100), "ABDebug:z");
}

TEST_F(Location, WalkUpToTheOutermostProcedureAndBack) {
  ASSERT_EQ(stopInLeaf("tttTuTUz"), Leave::ended);
  EXPECT_EQ(dos.output(), location("LEAF", "+   21") + "Debug:t\r\n" + location("SUB", "+   12") +
                              "Debug:t\r\n" + location("MAIN", "+    3") +
                              "Debug:tDebug:TDebug:u\r\n" + location("LEAF", "+   21") +
                              "Debug:T\r\n" + location("SUB", "+   12") + "Debug:U\r\n" +
                              location("LEAF", "+   21") + "Debug:z");
}

TEST_F(Location, AResumeAfterAWalkContinuesAtTheStop) {
  ASSERT_EQ(stopInLeaf("tt "), Leave::toClient);
  EXPECT_EQ(regs.bx(), leafRecord);
  EXPECT_EQ(regs.bp(), kLeafFrame);
  EXPECT_EQ(regs.ds(), kClientDs);
  EXPECT_EQ(regs.cs(), kClientCs);
  EXPECT_EQ(regs.ip, 0x0312);
  EXPECT_EQ(state().stopRecord(), leafRecord);
  EXPECT_EQ(state().stopFrame(), kLeafFrame);
}

}  // namespace
}  // namespace rts86
