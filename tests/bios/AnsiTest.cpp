// Escape sequences: what ANSI.SYS makes of them on the text screen, and what of a byte
// stream reaches the user's terminal.

#include <gtest/gtest.h>

#include "host/bios/AnsiConsole.h"
#include "host/bios/StreamFilter.h"

namespace rts86::host {
namespace {

std::string filtered(const std::string& bytes) {
  StreamFilter filter;
  std::string out;
  for (const char c : bytes) filter.filter(uint8_t(c), out);
  return out;
}

TEST(StreamFilter, AnsiSysSequencesPassAndTerminalModeChangesDoNot) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain\r\n\a\b\t", "plain\r\n\a\b\t"},
      {"\x1b[7mx\x1b[0m", "\x1b[7mx\x1b[0m"},
      {"\x1b[10;20H\x1b[3A\x1b[K\x1b[J", "\x1b[10;20H\x1b[3A\x1b[K\x1b[J"},
      {"\x1b[s\x1b[u",
       "\x1b"
       "7\x1b"
       "8"},
      {"\x1b[2J", "\x1b[2J\x1b[H"},
      {"\x1b[?1049h\x1b[?25l\x1b[?1000h", ""},  // alternate screen, cursor, mouse
      {"\x1b]0;title\a\x1b]2;t\x1b\\", ""},     // window titles
      {"\x1b=\x1b>\x1b(0\x1b)B\x1b"
       "c",
       ""},                              // keypad, character sets, reset
      {"\x0e\x0f", ""},                  // shift out and in
      {"\x1b[=3h\x1b[=7l", ""},          // ANSI.SYS screen modes
      {"\x1b[1;24r\x1b[8;50;100t", ""},  // scroll region, window size
      {"a\x1b[?1049\x18"
       "b",
       "ab"},  // cancelled
  };
  for (const Case& c : cases) EXPECT_EQ(filtered(c.in), c.out) << c.in.substr(1);
}

TEST(StreamFilter, AttributesLeftSetAreResetAtTheEnd) {
  StreamFilter filter;
  std::string out;
  EXPECT_EQ(filter.finish(), "");
  for (const char c : std::string("\x1b[31mred")) filter.filter(uint8_t(c), out);
  EXPECT_EQ(filter.finish(), "\x1b[0m");
  EXPECT_EQ(filter.finish(), "");
}

class AnsiConsoleTest : public ::testing::Test {
 protected:
  AnsiConsoleTest() { screen.setMode(3); }
  void write(const std::string& bytes) {
    for (const char c : bytes) effect = ansi.write(uint8_t(c));
  }
  AddressSpace memory;
  TextScreen screen{memory};
  AnsiConsole ansi{screen};
  AnsiConsole::Effect effect;
};

TEST_F(AnsiConsoleTest, CursorSequencesMoveTheBiosCursor) {
  struct Case {
    std::string bytes;
    CursorPosition to;
  };
  const Case cases[] = {
      {"\x1b[5;10H", {4, 9}}, {"\x1b[H", {0, 0}},        {"\x1b[3;4f", {2, 3}},
      {"\x1b[2B", {4, 3}},    {"\x1b[A", {3, 3}},        {"\x1b[10C", {3, 13}},
      {"\x1b[99D", {3, 0}},   {"\x1b[99;99H", {24, 79}}, {"\x1b[s\x1b[H\x1b[u", {24, 79}},
  };
  for (const Case& c : cases) {
    write(c.bytes);
    EXPECT_EQ(screen.cursor(0), c.to) << c.bytes.substr(1);
  }
}

TEST_F(AnsiConsoleTest, AttributesColourWhatFollowsAndEraseFillsWithThem) {
  write("a\x1b[1;33;44mb\x1b[0mc\x1b[7md");
  EXPECT_EQ(screen.cell(0, 0, 0), (Cell{'a', 0x07}));
  EXPECT_EQ(screen.cell(0, 0, 1), (Cell{'b', 0x1E}));
  EXPECT_EQ(screen.cell(0, 0, 2), (Cell{'c', 0x07}));
  EXPECT_EQ(screen.cell(0, 0, 3), (Cell{'d', 0x70}));
  write("\x1b[0;42m\x1b[1;3H\x1b[K");
  EXPECT_EQ(screen.cell(0, 0, 1), (Cell{'b', 0x1E}));
  EXPECT_EQ(screen.cell(0, 0, 2), (Cell{' ', 0x27}));
  EXPECT_EQ(screen.cell(0, 0, 79), (Cell{' ', 0x27}));
  write("\x1b[5;5H\x1b[2J");
  EXPECT_EQ(screen.cursor(0), (CursorPosition{0, 0}));
  EXPECT_EQ(screen.cell(0, 24, 79), (Cell{' ', 0x27}));
}

TEST_F(AnsiConsoleTest, ATabIsSpacesToTheNextMultipleOfEight) {
  write("ab\tc\t\td");
  EXPECT_EQ(screen.cell(0, 0, 8).character, 'c');
  EXPECT_EQ(screen.cell(0, 0, 24).character, 'd');
  EXPECT_EQ(screen.cell(0, 0, 2).character, ' ');
}

TEST_F(AnsiConsoleTest, ScreenModesAskForTheTextModeAndBellIsSaid) {
  write("\x1b[=3h");
  ASSERT_TRUE(effect.mode.has_value());
  EXPECT_EQ(*effect.mode, 3);
  write("\x1b[=13h");
  EXPECT_FALSE(effect.mode.has_value());
  write("\a");
  EXPECT_TRUE(effect.bell);
  write("\x1b]0;title\a");  // a string is dropped, its BEL with it
  EXPECT_FALSE(effect.bell);
  EXPECT_EQ(screen.cell(0, 0, 0).character, ' ');
}

}  // namespace
}  // namespace rts86::host
