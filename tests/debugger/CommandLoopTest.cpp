#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "errors/RuntimeError.h"
#include "tests/debugger/DebuggerFixture.h"

namespace rts86 {
namespace {

class CommandLoop : public testing::DebuggerFixture {
 protected:
  const std::string leafLine = location("LEAF", "+   21");
  const std::string arrayIndexBanner = "\r\n\x1b[7mError: Arrayindex\x1b[0m\r\n";

  std::string registerLine(uint16_t bx, uint16_t cs, uint16_t ip) const {
    char text[64];
    std::snprintf(text, sizeof text, "BX=%04xH DI=1111H DS=3000H ES=%04xH CS=%04xH IP=%04xH \r\n",
                  bx, cs, cs, ip);
    return text;
  }
};

TEST_F(CommandLoop, KeysThatAreNoCommandsOnlyBringThePromptBack) {
  ASSERT_EQ(stopInLeaf("RDx\rq\x01z"), Leave::ended);
  EXPECT_EQ(dos.output(), leafLine +
                              "Debug:RDebug:DDebug:xDebug:\rDebug:qDebug:\x01"
                              "Debug:z");
  EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
}

TEST_F(CommandLoop, QuitKeysEndWithTheQuitStatusAndResetTheState) {
  for (const bool errorStop : {false, true}) {
    for (const char* key : {"z", "Z", "\x1b"}) {
      SCOPED_TRACE(std::string(errorStop ? "error stop, key " : "stop, key ") +
                   std::to_string(int{key[0]}));
      dos.clearExit();
      dos.type(key);
      const Leave leave = errorStop ? serviceAt(SVC_ERR_INDEX, leafRecord, kLeafFrame, 0x0312)
                                    : serviceAt(SVC_BREAK, leafRecord, kLeafFrame, 0x0312);
      ASSERT_EQ(leave, Leave::ended);
      // No new line follows the quit key.
      EXPECT_EQ(dos.takeOutput(), (errorStop ? arrayIndexBanner : "") + leafLine + "Debug:" + key);
      EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
      EXPECT_EQ(countdown(), 0);
      EXPECT_EQ(modeFlags(), 0);
    }
  }
}

TEST_F(CommandLoop, AnErrorStopRefusesToResumeButInspects) {
  memory.write16(0xB800, 0x0100, 0x1234);
  dos.type("sS cCtuvrdb8000100xTVUz");
  ASSERT_EQ(serviceAt(SVC_ERR_INDEX, leafRecord, kLeafFrame, 0x0312), Leave::ended);
  EXPECT_EQ(dos.output(),
            arrayIndexBanner + leafLine + "Debug:sDebug:SDebug: Debug:cDebug:C" + "Debug:t\r\n" +
                location("SUB", "+   12") + "Debug:u\r\n" + leafLine + "Debug:v\r\nDebug:r" +
                registerLine(leafRecord, kClientCs, 0x0312) +
                "Debug:db8000100\r\nb800:0100=1234 0000 0000 0000 0000 0000 0000 0000 x" +
                "Debug:T\r\n" + location("SUB", "+   12") + "Debug:V\r\nDebug:U\r\n" + leafLine +
                "Debug:z");
  EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
  EXPECT_EQ(modeFlags(), 0);
}

TEST_F(CommandLoop, TheErrorBitMakesAnyStopAnErrorStop) {
  // The bit lasts until the program ends through the exit or the quit.
  resident.setCode16(layout::debug_state::MODE_FLAGS, layout::MODE_ERROR_STOP);
  ASSERT_EQ(stopInLeaf(" scz"), Leave::ended);
  EXPECT_EQ(dos.output(), leafLine + "Debug: Debug:sDebug:cDebug:z");
}

TEST_F(CommandLoop, EndOfInputEndsTheProgramAtOnceChangingNothingMore) {
  const char* scripts[] = {"", "d", "d12", "db8000100", "db8000100 ", "tt", "x"};
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    dos.clearExit();
    const std::vector<uint8_t> before = snapshot();
    ASSERT_EQ(stopInLeaf(keys), Leave::ended);
    EXPECT_FALSE(dos.exitStatus());
    EXPECT_EQ(countdown(), POLL_INTERVAL);
    EXPECT_EQ(dos.keysLeft(), 0u);
    expectOnlyImageChanged(before);
  }
}

TEST_F(CommandLoop, AfterTheExitOrTheQuitTheNextProgramStopsAtItsFirstStatement) {
  // A program in run mode ends through the exit service.
  setCountdown(57);
  regs.dx() = 0;
  ASSERT_EQ(serviceAt(SVC_EXIT, mainRecord, kMainFrame, 0x0135), Leave::ended);
  dos.type("s");
  ASSERT_EQ(statementAt(mainRecord, kMainFrame, 0x0105), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("MAIN", "+    1") + "Debug:s\r\n");

  // A program quit at a stop in continue mode.
  dos.type("cz");
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0205), Leave::toClient);
  ASSERT_EQ(statementAt(leafRecord, kLeafFrame, 0x0305), Leave::ended);
  dos.type(" ");
  ASSERT_EQ(statementAt(mainRecord, kMainFrame, 0x0105), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("SUB", "+   10") + "Debug:c\r\n" +
                                  location("LEAF", "+   20") + "Debug:z" +
                                  location("MAIN", "+    1") + "Debug: \r\n");
}

TEST_F(CommandLoop, ASessionOnlyReadsClientMemory) {
  for (uint16_t i = 0; i < 16; ++i) memory.write8(0xB800, static_cast<uint16_t>(0x100 + i), 0x5A);
  const std::vector<uint8_t> before = snapshot();
  ASSERT_EQ(stopInLeaf("vrttdb8000100 xuvr "), Leave::toClient);
  expectOnlyImageChanged(before);
}

}  // namespace
}  // namespace rts86
