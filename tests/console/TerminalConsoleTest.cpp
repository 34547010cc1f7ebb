// The run's console on a terminal: raw mode, live keys, stop keys, code page 437.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/console/Console.h"
#include "host/console/TerminalMode.h"
#include "tests/console/DescriptorSupport.h"

namespace rts86::host {
namespace {

using namespace testing_support;
using namespace std::string_literals;

class TerminalConsole : public testing::Test {
 protected:
  std::unique_ptr<ConsoleDevice> open(std::optional<std::string_view> script = std::nullopt) {
    ConsoleOptions options;
    options.inputFd = pty.slave;
    options.outputFd = pty.slave;
    if (script) options.keys = parseKeyScript(*script).keys;
    return makeConsole(options);
  }
  void type(std::string_view keys) { writeAll(pty.master, keys); }

  // The key a poll sees once the terminal has delivered it.
  std::optional<uint8_t> polledKey(ConsoleDevice& console) {
    std::optional<uint8_t> key;
    becomes([&] { return (key = console.peekKey()).has_value(); });
    return key;
  }

  Pty pty;
  const termios cooked = pty.mode();
};

TEST_F(TerminalConsole, IsRawWhileOpenAndRestoredAfter) {
  ASSERT_FALSE(isRaw(cooked));
  {
    const auto console = open();
    EXPECT_TRUE(isRaw(pty.mode()));
  }
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
}

TEST_F(TerminalConsole, KeysArriveAsDosKeys) {
  const auto console = open();
  type("q\r\x7f\x1b[A\x1b[24~\x1bOP\x1b[99~\x03");
  const std::string expected = "q\r\b\0\x48\0\x86\0\x3b\x03"s;
  for (char c : expected) EXPECT_EQ(console->readKey(), static_cast<uint8_t>(c));
  EXPECT_FALSE(console->stopRequested());
}

TEST_F(TerminalConsole, LoneEscComesAtOnce) {
  const auto console = open();
  type("\x1b");
  EXPECT_EQ(console->readKey(), 0x1B);
  type("x");
  EXPECT_EQ(console->readKey(), 'x');
}

TEST_F(TerminalConsole, PollsSeeLiveKeys) {
  const auto console = open();
  EXPECT_EQ(console->peekKey(), std::nullopt);
  type("z");
  EXPECT_EQ(polledKey(*console), 'z');
  EXPECT_EQ(console->peekKey(), 'z');
  console->dropKey();
  type("\x1b[B");
  EXPECT_EQ(polledKey(*console), 0);
  console->dropKey();
  EXPECT_EQ(console->peekKey(), 0x50);
  EXPECT_EQ(console->readKey(), 0x50);
}

TEST_F(TerminalConsole, TerminalFollowsTheScript) {
  const auto console = open("a{Run b}");
  type("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(console->peekKey(), std::nullopt);  // 'a' is typed: the poll sees nothing
  EXPECT_EQ(console->readKey(), 'a');
  EXPECT_EQ(console->peekKey(), 'b');
  console->dropKey();
  EXPECT_EQ(polledKey(*console), 'c');
  EXPECT_EQ(console->readKey(), 'c');
}

TEST_F(TerminalConsole, CtrlBackslashStopsTheRun) {
  const auto console = open();
  type("\x1c");
  EXPECT_TRUE(becomes([&] { return console->stopRequested(); }));
  EXPECT_EQ(console->peekKey(), std::nullopt);  // the stop key is not the program's
  EXPECT_EQ(console->readKey(), std::nullopt);
}

TEST_F(TerminalConsole, ThreeQuickCtrlCStopTheRunAndReachTheProgram) {
  const auto console = open();
  type("\x03\x03");
  EXPECT_EQ(console->readKey(), 0x03);
  EXPECT_EQ(console->readKey(), 0x03);
  EXPECT_FALSE(console->stopRequested());
  type("\x03");
  EXPECT_TRUE(becomes([&] { return console->stopRequested(); }));
  EXPECT_EQ(console->peekKey(), 0x03);
}

TEST_F(TerminalConsole, StopKeysWorkWhileAScriptPlays) {
  const auto console = open("abc");
  type("\x1c");
  EXPECT_TRUE(becomes([&] { return console->stopRequested(); }));
  EXPECT_EQ(console->readKey(), std::nullopt);
}

TEST_F(TerminalConsole, UpperHalfShowsAsCodePage437AndTheRestAsWritten) {
  const auto console = open();
  for (char c : "A\xb0\xc9\xcd\xbb\r\nx\ny\x1b[7m\x07\xe3"s)
    console->write(static_cast<uint8_t>(c));
  console->flush();
  const std::string expected = "A\u2591\u2554\u2550\u2557\r\nx\ny\x1b[7m\x07\u03c0";
  EXPECT_EQ(readUpTo(pty.master, expected.size()), expected);
}

// A program that ends inside an escape sequence (the echo of the Esc that quit it) would
// leave the terminal reading the shell's next characters as part of the sequence: the
// console cancels it (CAN) as it closes. Sequences that ended are left alone.
TEST_F(TerminalConsole, AnEscapeSequenceLeftOpenIsCancelledAsItCloses) {
  struct Case {
    std::string written;
    bool cancelled;
  };
  const Case cases[] = {
      {"Debug:\x1b", true},
      {"\x1b[7", true},
      {"\x1b[1;", true},
      {"\x1b(", true},
      {"\x1b]0;title", true},
      {"\x1b]0;t\x1b", true},
      {"\x1b[7mX\x1b[0m\r\n", false},
      {"\033c", false},
      {"\x1b(B", false},
      {"\x1b]0;title\x07", false},
      {"\x1b]0;t\x1b\\", false},
      {"\x1b[7\x18", false},
  };
  for (const Case& c : cases) {
    {
      const auto console = open();
      for (char byte : c.written) console->write(static_cast<uint8_t>(byte));
    }
    EXPECT_EQ(readUpTo(pty.master, SIZE_MAX, 50), c.written + (c.cancelled ? "\x18" : ""))
        << testing::PrintToString(c.written);
  }
}

TEST_F(TerminalConsole, HungUpTerminalEndsTheInput) {
  const auto console = open();
  type("k");
  EXPECT_EQ(console->readKey(), 'k');
  closeIfOpen(pty.master);
  EXPECT_EQ(console->readKey(), std::nullopt);
}

TEST_F(TerminalConsole, OneTerminalGuardAtATime) {
  const auto first = TerminalMode::enterRaw(pty.slave);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TerminalMode::enterRaw(pty.slave), nullptr);
}

TEST(TerminalModeOf, NoTerminalNoGuard) {
  Pipe pipe;
  EXPECT_EQ(TerminalMode::enterRaw(pipe.readEnd), nullptr);
}

}  // namespace
}  // namespace rts86::host
