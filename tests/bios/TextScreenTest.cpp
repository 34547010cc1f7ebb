// The text screen on its memory: cells, cursors, scrolling and the teletype.

#include <gtest/gtest.h>

#include "host/bios/BiosDataArea.h"
#include "host/bios/TextScreen.h"

namespace rts86::host {
namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  TextScreenTest() { screen.setMode(3); }
  std::string row(uint8_t r, uint8_t from, uint8_t count) {
    std::string s;
    for (uint8_t c = from; c < from + count; ++c) s.push_back(char(screen.cell(0, r, c).character));
    return s;
  }
  AddressSpace memory;
  TextScreen screen{memory};
};

TEST_F(TextScreenTest, CellsArePairsOfCharacterAndAttributeInVideoMemory) {
  screen.setCell(0, 1, 2, {'Q', 0x4E});
  EXPECT_EQ(memory.read8(0xB800, (80 + 2) * 2), 'Q');
  EXPECT_EQ(memory.read8(0xB800, (80 + 2) * 2 + 1), 0x4E);
  screen.setCell(1, 0, 0, {'P', 0x07});
  EXPECT_EQ(memory.read8(0xB800, 0x1000), 'P');
  // A store by the program is what the screen reads.
  memory.write8(0xB800, 0, 'Z');
  EXPECT_EQ(screen.cell(0, 0, 0).character, 'Z');
}

TEST_F(TextScreenTest, TeletypeControlsWrapAndScroll) {
  struct Case {
    CursorPosition from;
    std::string bytes;
    CursorPosition to;
  };
  const Case cases[] = {
      {{0, 0}, "ab", {0, 2}},   {{0, 5}, "\r", {0, 0}}, {{3, 5}, "\n", {4, 5}},
      {{0, 0}, "\b", {0, 0}},   {{0, 3}, "\b", {0, 2}}, {{0, 79}, "x", {1, 0}},
      {{24, 4}, "\n", {24, 4}}, {{2, 2}, "\a", {2, 2}},
  };
  for (const Case& c : cases) {
    screen.setCursor(0, c.from);
    for (const char b : c.bytes) screen.teletype(0, uint8_t(b));
    EXPECT_EQ(screen.cursor(0), c.to) << "writing " << int(c.bytes[0]);
  }
}

TEST_F(TextScreenTest, ALineFeedOnTheLastRowScrollsWithTheCursorCellsAttribute) {
  screen.setCell(0, 1, 0, {'k', 0x07});
  screen.setCell(0, 24, 0, {'z', 0x1F});
  screen.setCursor(0, {24, 0});
  screen.teletype(0, '\n');
  EXPECT_EQ(screen.cell(0, 0, 0).character, 'k');
  EXPECT_EQ(screen.cell(0, 23, 0), (Cell{'z', 0x1F}));
  EXPECT_EQ(screen.cell(0, 24, 0), (Cell{' ', 0x1F}));
}

TEST_F(TextScreenTest, ScrollingClipsAWindowThatReachesPastTheScreen) {
  for (uint8_t r = 0; r < 25; ++r) screen.setCell(0, r, 79, {uint8_t('A' + r), 0x07});
  screen.scrollUp(0, Window{20, 70, 200, 200}, 2, 0x30);
  EXPECT_EQ(screen.cell(0, 20, 79).character, 'A' + 22);
  EXPECT_EQ(screen.cell(0, 24, 79), (Cell{' ', 0x30}));
  EXPECT_EQ(screen.cell(0, 19, 79).character, 'A' + 19);
}

TEST_F(TextScreenTest, TeletypeWithAnAttributeColoursTheCell) {
  screen.teletype(0, 'r', 0x4F);
  screen.teletype(0, 's');
  EXPECT_EQ(screen.cell(0, 0, 0), (Cell{'r', 0x4F}));
  EXPECT_EQ(screen.cell(0, 0, 1), (Cell{'s', 0x07}));
  EXPECT_EQ(row(0, 0, 2), "rs");
}

TEST_F(TextScreenTest, ModeSevenIsTheMonochromeCardsMemoryWithOnePage) {
  screen.setMode(7);
  EXPECT_EQ(screen.segment(), 0xB000);
  EXPECT_EQ(screen.pageCount(), 1);
  EXPECT_EQ(screen.cursorShape(), 0x0B0C);
  screen.setActivePage(3);  // no such page
  EXPECT_EQ(screen.activePage(), 0);
  EXPECT_EQ(memory.read16(0xB000, 0), 0x0720);
}

}  // namespace
}  // namespace rts86::host
