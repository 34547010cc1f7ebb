#include <gtest/gtest.h>

#include <string>

#include "errors/RuntimeError.h"
#include "resident/ServiceId.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

std::string banner(const std::string& message) {
  return "\r\n\x1b[7mError: " + message + "\x1b[0m\r\n";
}

class RuntimeErrors : public testing::ModuleFixture {
 protected:
  uint16_t modeFlags() const { return resident.code16(layout::debug_state::MODE_FLAGS); }
  uint16_t countdown() const { return resident.code16(layout::debug_state::COUNTDOWN); }
};

TEST_F(RuntimeErrors, EachErrorServicePrintsItsBannerAndStopsInErrorMode) {
  struct Case {
    uint8_t service;
    uint16_t sp, si, dx;
    const char* message;
    uint16_t stopSp;
  };
  const Case cases[] = {
      {SVC_ERR_INDEX, 0x8000, 0, 0, "Arrayindex", 0x8000},
      {SVC_ERR_SUBSTRING, 0x8000, 0, 0, "Substring", 0x8000},
      {SVC_ENTER_CHECK, 0x0100, 3, 2, "Parameter #", 0x0100},
      {SVC_ENTER_CHECK, 0x00FF, 1, 1, "Stackoverflow", 0x00FF},
      {SVC_ENTER_CHECK, 0x0050, 1, 2, "Stackoverflow", ERROR_STACK_FLOOR},  // stack test first
      {SVC_ENTER_CHECK, 101, 1, 1, "Stackoverflow", 101},
      {SVC_ENTER_CHECK, 200, 1, 1, "Stackoverflow", 200},
      {SVC_ENTER_CHECK, 100, 1, 1, "Stackoverflow", 100},
      {SVC_ENTER_CHECK, 0, 1, 1, "Stackoverflow", ERROR_STACK_FLOOR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + std::string(" sp=") + std::to_string(c.sp));
    install();
    dos.takeOutput();
    dos.clearExit();
    regs.sp() = c.sp;
    regs.si() = c.si;
    regs.dx() = c.dx;
    regs.bx() = 0x0BB0;
    regs.bp() = 0x0CC0;
    dos.type("z");
    ASSERT_EQ(callService(c.service), Leave::ended);
    EXPECT_EQ(dos.output().substr(0, banner(c.message).size()), banner(c.message));
    EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
    EXPECT_EQ(regs.sp(), c.stopSp);
    EXPECT_EQ(regs.bx(), 0x0BB0);
    EXPECT_EQ(regs.bp(), 0x0CC0);
  }
}

TEST_F(RuntimeErrors, BannerMessagesForEveryError) {
  const std::pair<RuntimeError, const char*> cases[] = {
      {RuntimeError::ERR_STACK_OVERFLOW, "Stackoverflow"},
      {RuntimeError::ERR_ARRAY_INDEX, "Arrayindex"},
      {RuntimeError::ERR_SUBSTRING, "Substring"},
      {RuntimeError::ERR_PARAMETER_COUNT, "Parameter #"},
      {RuntimeError::ERR_REAL_OVERFLOW, "REAL overflow"},
      {RuntimeError::ERR_DOUBLE_OVERFLOW, "DOUBLE overflow"},
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    dos.takeOutput();
    resident.setCode16(layout::debug_state::COUNTDOWN, 37);
    CallerContext c = ctx();
    const uint16_t sp = regs.sp();
    dos.type("z");
    ASSERT_EQ(raiseRuntimeError(resident, c, error), Leave::ended);
    EXPECT_EQ(dos.output().substr(0, banner(message).size()), banner(message));
    EXPECT_EQ(regs.sp(), sp);
  }
}

TEST_F(RuntimeErrors, ErrorStopIsInspectOnlyAndEndsWithTheProgram) {
  resident.setCode16(layout::debug_state::COUNTDOWN, 37);
  resident.setCode16(layout::debug_state::MODE_FLAGS, 0);
  CallerContext c = ctx();
  // The resuming keys count as other keys; then the console's input ends under the stop.
  dos.type("s c");
  const Leave leave = raiseRuntimeError(resident, c, RuntimeError::ERR_ARRAY_INDEX);
  ASSERT_EQ(leave, Leave::ended);
  const std::string tail = "Debug:sDebug: Debug:cDebug:";
  ASSERT_GE(dos.output().size(), tail.size());
  EXPECT_EQ(dos.output().substr(dos.output().size() - tail.size()), tail);
  EXPECT_FALSE(dos.exitStatus());
  // Error mode ended with the program; the countdown kept its value.
  EXPECT_EQ(modeFlags() & layout::MODE_ERROR_STOP, 0);
  EXPECT_EQ(countdown(), 37);
}

TEST_F(RuntimeErrors, ExitEndsWithTheLowByteOfDxAndResetsTheDebugger) {
  resident.setCode16(layout::debug_state::COUNTDOWN, 55);
  resident.setCode16(layout::debug_state::MODE_FLAGS, 1);
  regs.dx() = 0x0102;
  ASSERT_EQ(callService(SVC_EXIT), Leave::ended);
  EXPECT_EQ(dos.exitStatus(), 2);
  EXPECT_EQ(countdown(), 0);
  EXPECT_EQ(modeFlags(), 0);
  EXPECT_EQ(dos.output(), "");
}

}  // namespace
}  // namespace rts86
