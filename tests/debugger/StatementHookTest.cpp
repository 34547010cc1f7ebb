#include <gtest/gtest.h>

#include <string>

#include "tests/debugger/DebuggerFixture.h"

namespace rts86 {
namespace {

class StatementHook : public testing::DebuggerFixture {
 protected:
  // The first statement of a program stops; a blank resumes it in run mode.
  void startRunning() {
    dos.type(" ");
    ASSERT_EQ(statementAt(mainRecord, kMainFrame, 0x0105), Leave::toClient);
    ASSERT_EQ(countdown(), POLL_INTERVAL);
    dos.takeOutput();
  }
  void expectResumedAt(uint16_t record, uint16_t frame, uint16_t ip) {
    EXPECT_EQ(regs.bx(), record);
    EXPECT_EQ(regs.bp(), frame);
    EXPECT_EQ(regs.ds(), kClientDs);
    EXPECT_EQ(regs.cs(), kClientCs);
    EXPECT_EQ(regs.ip, ip);
  }
};

TEST_F(StatementHook, FirstStatementAfterInstallationStops) {
  dos.type(" ");
  ASSERT_EQ(statementAt(mainRecord, kMainFrame, 0x0105), Leave::toClient);
  EXPECT_EQ(dos.output(), location("MAIN", "+    1") + "Debug: \r\n");
  EXPECT_EQ(countdown(), POLL_INTERVAL);
  expectResumedAt(mainRecord, kMainFrame, 0x0105);
  EXPECT_EQ(regs.ss(), kClientSs);
  EXPECT_EQ(regs.sp(), kClientSp);
  EXPECT_EQ(regs.cx(), 0x2222);
  EXPECT_EQ(regs.di(), 0x1111);
}

TEST_F(StatementHook, FastPathDecrementsTheCountdownAndChangesNothingElse) {
  setCountdown(50);
  regs.word = {0x1010, 0x2020, 0x3030, 0x4040, 0x7FF0, 0x6060, 0x7070, 0x8080};
  regs.flags = flag::ARITHMETIC | flag::IF | flag::DF | 0x0002;
  regs.cs() = returnCs;
  regs.ip = returnIp;
  const Registers before = regs;
  std::vector<uint8_t> expected = snapshot();
  ASSERT_EQ(statement(), Leave::toClient);
  const uint32_t countdownAt =
      AddressSpace::linear(resident.codeSegment(), layout::debug_state::COUNTDOWN);
  expected[countdownAt] = 49;
  EXPECT_EQ(snapshot(), expected);
  EXPECT_EQ(regs.word, before.word);
  EXPECT_EQ(regs.seg, before.seg);
  EXPECT_EQ(regs.ip, before.ip);
  EXPECT_EQ(regs.flags, before.flags);
  EXPECT_EQ(dos.polls(), 0);
}

TEST_F(StatementHook, HundredthStatementPollsAndAWaitingKeyStopsWithoutBeingACommand) {
  startRunning();
  for (int i = 1; i < POLL_INTERVAL; ++i) {
    ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0215), Leave::toClient);
  }
  EXPECT_EQ(dos.polls(), 0);
  EXPECT_EQ(countdown(), 1);
  // The hundredth looks at the keyboard; with no key it goes on.
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0215), Leave::toClient);
  EXPECT_EQ(dos.polls(), 1);
  EXPECT_EQ(countdown(), POLL_INTERVAL);
  EXPECT_EQ(dos.output(), "");
  expectResumedAt(subRecord, kSubFrame, 0x0215);

  // A key pressed while running is seen at the next hundredth statement only, and it
  // is discarded: a z would quit if it were taken as a command.
  dos.press('z');
  for (int i = 1; i < POLL_INTERVAL; ++i) {
    ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0215), Leave::toClient);
  }
  EXPECT_EQ(dos.polls(), 1);
  dos.type(" ");
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0235), Leave::toClient);
  EXPECT_EQ(dos.polls(), 2);
  EXPECT_EQ(dos.output(), location("SUB", "+   12") + "Debug: \r\n");
  EXPECT_FALSE(dos.exitStatus());
}

TEST_F(StatementHook, ServiceZeroCountsLikeTheInterrupt) {
  setCountdown(5);
  ASSERT_EQ(serviceAt(SVC_STATEMENT, mainRecord, kMainFrame, 0x0105), Leave::toClient);
  EXPECT_EQ(countdown(), 4);
  expectResumedAt(mainRecord, kMainFrame, 0x0105);
  EXPECT_EQ(dos.output(), "");

  setCountdown(0);
  dos.type(" ");
  ASSERT_EQ(serviceAt(SVC_STATEMENT, subRecord, kSubFrame, 0x0205), Leave::toClient);
  EXPECT_EQ(dos.output(), location("SUB", "+   10") + "Debug: \r\n");
  EXPECT_EQ(countdown(), POLL_INTERVAL);
  expectResumedAt(subRecord, kSubFrame, 0x0205);
}

TEST_F(StatementHook, BreakServiceStopsInEveryMode) {
  const int16_t modes[] = {POLL_INTERVAL, 50, 1, 0, STEP_COUNT, CONTINUE_COUNT};
  state().setBreak(mainRecord, kClientCs);
  for (const int16_t mode : modes) {
    SCOPED_TRACE(mode);
    setCountdown(mode);
    dos.type(" ");
    ASSERT_EQ(serviceAt(SVC_BREAK, mainRecord, kMainFrame, 0x0115), Leave::toClient);
    EXPECT_EQ(dos.takeOutput(), location("MAIN", "+    2") + "Debug: \r\n");
    EXPECT_EQ(countdown(), POLL_INTERVAL);
  }
}

TEST_F(StatementHook, StepStopsAtTheNextStatementWhereverItIs) {
  dos.type("s");
  ASSERT_EQ(statementAt(mainRecord, kMainFrame, 0x0125), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("MAIN", "+    3") + "Debug:s\r\n");
  EXPECT_EQ(countdown(), STEP_COUNT);
  dos.type("S");
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0200), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("SUB", "+   10") + "Debug:S\r\n");
  dos.type(" ");
  ASSERT_EQ(statementAt(leafRecord, kLeafFrame, 0x0300), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("LEAF", "+   20") + "Debug: \r\n");
}

TEST_F(StatementHook, ContinueRunsTheStoppedProcedureAndItsRecursion) {
  dos.type("c");
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0205), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("SUB", "+   10") + "Debug:c\r\n");
  EXPECT_EQ(state().breakRecord(), subRecord);
  EXPECT_EQ(state().breakSegment(), kClientCs);

  // Further statements of SUB, and of a recursive call (another frame), run.
  for (const uint16_t frame : {kSubFrame, uint16_t{kSubFrame - 0x40}, kSubFrame}) {
    ASSERT_EQ(statementAt(subRecord, frame, 0x0215), Leave::toClient);
    EXPECT_EQ(countdown(), CONTINUE_COUNT);
  }
  EXPECT_EQ(dos.output(), "");
  EXPECT_EQ(dos.polls(), 0);

  // A call of another procedure stops at its first statement.
  dos.type("C");
  ASSERT_EQ(statementAt(leafRecord, kLeafFrame, 0x0300), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("LEAF", "+   20") + "Debug:C\r\n");
  EXPECT_EQ(state().breakRecord(), leafRecord);
  // The return to the caller stops at the caller's next statement.
  dos.type("c");
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0235), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location("SUB", "+   12") + "Debug:c\r\n");
  // The same record in another code segment is another procedure.
  dos.type(" ");
  ASSERT_EQ(statementAt(subRecord, kSubFrame, 0x0215, 0x2800), Leave::toClient);
  EXPECT_EQ(dos.takeOutput(), location(std::string(8, '\0'), "0215H ") + "Debug: \r\n");
  EXPECT_EQ(countdown(), POLL_INTERVAL);
}

TEST_F(StatementHook, ContinueAfterAWalkFollowsTheProcedureOfTheStop) {
  // LEAF's caller lies in another code segment.
  testing::TableBuilder far{memory, 0x2800, 0x0400};
  const uint16_t farRecord =
      far.lay({.name = "FARPROC", .lineBase = 5, .codeBase = 0x0450, .lines = {{5, 0x0450}}});
  testing::layFrame(memory, kClientSs, kLeafFrame, kSubFrame, farRecord, 0x0456, 0x2800);
  ASSERT_EQ(stopInLeaf("tc"), Leave::toClient);
  EXPECT_EQ(dos.output(), location("LEAF", "+   21") + "Debug:t\r\n" +
                              location("FARPROC", "+    5") + "Debug:c\r\n");
  EXPECT_EQ(state().breakRecord(), leafRecord);
  EXPECT_EQ(state().breakSegment(), kClientCs);
  EXPECT_EQ(countdown(), CONTINUE_COUNT);
  expectResumedAt(leafRecord, kLeafFrame, 0x0312);
}

}  // namespace
}  // namespace rts86
