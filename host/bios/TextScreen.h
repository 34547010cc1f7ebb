#pragma once
// The PC's text screen: 80x25 cells of character and attribute in video memory
// (B800:0000, B000:0000 in mode 7), eight pages of 1000h bytes in the colour modes, and
// the cursor of each page in the BIOS data area. Memory is the one truth: the BIOS
// functions, DOS's output and a program's own stores all change the same bytes, and
// nothing here caches them.

#include <cstdint>
#include <optional>

#include "machine/AddressSpace.h"

namespace rts86::host {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorPosition {
  uint8_t row = 0;
  uint8_t column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// A rectangle of the screen, corners included.
struct Window {
  uint8_t top = 0;
  uint8_t left = 0;
  uint8_t bottom = 24;
  uint8_t right = 79;
};

class TextScreen {
 public:
  static constexpr uint8_t COLUMNS = 80;
  static constexpr uint8_t ROWS = 25;
  static constexpr uint8_t PAGES = 8;
  static constexpr uint16_t PAGE_BYTES = 0x1000;
  static constexpr uint16_t COLOUR_SEGMENT = 0xB800;
  static constexpr uint16_t MONO_SEGMENT = 0xB000;
  static constexpr uint8_t MONO_MODE = 7;
  static constexpr uint8_t DEFAULT_MODE = 3;
  static constexpr uint8_t NORMAL_ATTRIBUTE = 0x07;
  // The cursor's start and end scan lines after a mode set, and the bit that hides it.
  static constexpr uint16_t COLOUR_CURSOR = 0x0607;
  static constexpr uint16_t MONO_CURSOR = 0x0B0C;
  static constexpr uint16_t CURSOR_HIDDEN = 0x2000;

  explicit TextScreen(AddressSpace& memory) : memory_(memory) {}
  const AddressSpace& memory() const { return memory_; }

  // Whether `mode` is a text mode this screen shows (2, 3 and 7).
  static bool isTextMode(uint8_t mode);
  // Sets a text mode: the data area describes it, every cursor at the top left, page 0
  // active, and (clear) every page blank with the normal attribute.
  void setMode(uint8_t mode, bool clear = true);

  uint8_t mode() const;
  uint16_t segment() const { return mode() == MONO_MODE ? MONO_SEGMENT : COLOUR_SEGMENT; }
  uint8_t pageCount() const { return mode() == MONO_MODE ? 1 : PAGES; }
  uint8_t activePage() const;
  void setActivePage(uint8_t page);
  // The offset of a page in video memory.
  static uint16_t pageOffset(uint8_t page) {
    return static_cast<uint16_t>((page & 7) * PAGE_BYTES);
  }

  CursorPosition cursor(uint8_t page) const;
  // Rows and columns beyond the screen are kept as given (the BIOS does not check them).
  void setCursor(uint8_t page, CursorPosition at);
  uint16_t cursorShape() const;
  void setCursorShape(uint16_t shape);

  Cell cell(uint8_t page, uint8_t row, uint8_t column) const;
  void setCell(uint8_t page, uint8_t row, uint8_t column, Cell cell);
  void setCharacter(uint8_t page, uint8_t row, uint8_t column, uint8_t character);

  // Moves the window's rows up (or down) by `lines`, blanking what comes in with `fill`;
  // 0 lines, or as many as the window has, blanks it all. The window is clipped to the
  // screen.
  void scrollUp(uint8_t page, Window window, uint8_t lines, uint8_t fill);
  void scrollDown(uint8_t page, Window window, uint8_t lines, uint8_t fill);

  // Writes as a teletype at the page's cursor: BEL rings (returns true), BS, CR and LF
  // move the cursor, other bytes are characters; past the last column the line wraps,
  // past the last row the screen scrolls up, the new line taking the attribute of the
  // cell the cursor was on. A character gets `attribute`, or keeps the cell's without one.
  bool teletype(uint8_t page, uint8_t byte, std::optional<uint8_t> attribute = std::nullopt);

 private:
  uint16_t cellOffset(uint8_t page, uint8_t row, uint8_t column) const {
    return static_cast<uint16_t>(pageOffset(page) + (row * COLUMNS + column) * 2);
  }
  // Moves `count` rows' columns left to right from row `from` on to row `to` on.
  void copyRows(uint8_t page, uint8_t from, uint8_t to, uint8_t count, uint8_t left, uint8_t right);
  void blankRow(uint8_t page, uint8_t row, uint8_t left, uint8_t right, uint8_t fill);

  AddressSpace& memory_;
};

}  // namespace rts86::host
