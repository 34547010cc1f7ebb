// The screen as the display shows it: the final text where there is no terminal, the
// colours, and what is sent to a terminal when cells change.

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/bios/BiosDataArea.h"
#include "host/bios/ScreenDisplay.h"

namespace rts86::host {
namespace {

class ScreenDisplayTest : public ::testing::Test {
 protected:
  ScreenDisplayTest() {
    screen.setMode(3);
    EXPECT_EQ(::pipe(fds), 0);
  }
  ~ScreenDisplayTest() override {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::string sent() {
    char buffer[65536];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
  }
  AddressSpace memory;
  TextScreen screen{memory};
  int fds[2] = {-1, -1};
};

TEST_F(ScreenDisplayTest, TheTextDropsTrailingBlanksAndBlankLinesAndShowsGlyphs) {
  EXPECT_EQ(ScreenDisplay::textOf(screen), "");
  screen.setCell(0, 0, 0, {0xC9, 0x1F});
  screen.setCell(0, 0, 1, {0x01, 0x1F});
  screen.setCell(0, 2, 3, {'x', 0x70});
  screen.setCell(0, 2, 10, {0x00, 0x70});  // a NUL cell is blank
  EXPECT_EQ(ScreenDisplay::textOf(screen), "\u2554\u263A\n\n   x\n");
}

TEST(ScreenDisplayColours, AttributesAreTheSixteenColoursWithBlinkAsConfigured) {
  struct Case {
    uint8_t attribute;
    bool blink;
    bool mono;
    std::string sgr;
  };
  const Case cases[] = {
      {0x07, true, false, "\x1b[0;37;40m"},   {0x1E, true, false, "\x1b[0;93;44m"},
      {0x4F, true, false, "\x1b[0;97;41m"},   {0x8C, true, false, "\x1b[0;91;40;5m"},
      {0x8C, false, false, "\x1b[0;91;100m"}, {0xF0, false, false, "\x1b[0;30;107m"},
      {0x70, true, true, "\x1b[0;7m"},        {0x01, true, true, "\x1b[0;4m"},
      {0x0F, true, true, "\x1b[0;1m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenDisplay::sgrOf(c.attribute, c.blink, c.mono), c.sgr)
        << std::hex << int(c.attribute);
  }
}

TEST_F(ScreenDisplayTest, ATerminalGetsTheAlternateScreenThenOnlyWhatChanged) {
  ScreenDisplay display(fds[1], true);
  screen.setCell(0, 0, 0, {'A', 0x1E});
  display.begin(screen);
  const std::string first = sent();
  EXPECT_EQ(first.rfind("\x1b[?1049h", 0), 0u);
  EXPECT_NE(first.find("\x1b[0;93;44mA"), std::string::npos);
  display.draw(screen);  // nothing changed: nothing sent
  screen.setCell(0, 3, 5, {'b', 0x07});
  screen.setCursor(0, {10, 2});
  display.draw(screen);
  EXPECT_EQ(sent(), "\x1b[4;6H\x1b[0;37;40mb\x1b[11;3H");
  screen.setCursorShape(TextScreen::CURSOR_HIDDEN | 0x0607);
  display.draw(screen);
  EXPECT_EQ(sent(), "\x1b[?25l");
  display.end(screen);
  EXPECT_EQ(sent(), "\x1b[0m\x1b[?25h\x1b[?1049l");
}

TEST_F(ScreenDisplayTest, ElsewhereOnlyTheFinalTextIsWritten) {
  ScreenDisplay display(fds[1], false);
  display.begin(screen);
  screen.setCell(0, 1, 0, {'o', 0x07});
  screen.setCell(0, 1, 1, {'k', 0x07});
  display.draw(screen);
  display.end(screen);
  EXPECT_EQ(sent(), "\nok\n");
}

}  // namespace
}  // namespace rts86::host
