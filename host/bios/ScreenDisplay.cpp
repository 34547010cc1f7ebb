#include "host/bios/ScreenDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/bios/BiosDataArea.h"
#include "host/bios/ScreenGlyphs.h"

namespace rts86::host {
namespace {

constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr uint8_t BLINK_ENABLED = 0x20;  // in the mode control byte
// The PC's colour order (blue, green, cyan, red...) as the terminal's (red, green...).
constexpr uint8_t ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool blinking(const AddressSpace& memory) {
  return (memory.read8(bda::SEGMENT, bda::MODE_CONTROL) & BLINK_ENABLED) != 0;
}

void appendMove(uint8_t row, uint8_t column, std::string& out) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

bool cursorShows(const TextScreen& screen) {
  const CursorPosition at = screen.cursor(screen.activePage());
  return (screen.cursorShape() & TextScreen::CURSOR_HIDDEN) == 0 && at.row < TextScreen::ROWS &&
         at.column < TextScreen::COLUMNS;
}

}  // namespace

std::string ScreenDisplay::sgrOf(uint8_t attribute, bool blink, bool mono) {
  std::string sgr = "\x1b[0";
  if (mono) {
    const uint8_t fg = attribute & 0x07;
    const uint8_t bg = (attribute >> 4) & 0x07;
    if (attribute & 0x08) sgr += ";1";
    if (fg == 1) sgr += ";4";
    if (bg == 7 && fg == 0) sgr += ";7";
    if (fg == 0 && bg == 0) sgr += ";8";
    if (blink && (attribute & 0x80)) sgr += ";5";
    sgr += 'm';
    return sgr;
  }
  const uint8_t fg = attribute & 0x0F;
  sgr += ';';
  sgr += std::to_string((fg & 8 ? 90 : 30) + ANSI_OF_PC[fg & 7]);
  const uint8_t bg = blink ? (attribute >> 4) & 0x07 : attribute >> 4;
  sgr += ';';
  sgr += std::to_string((bg & 8 ? 100 : 40) + ANSI_OF_PC[bg & 7]);
  if (blink && (attribute & 0x80)) sgr += ";5";
  sgr += 'm';
  return sgr;
}

std::string ScreenDisplay::textOf(const TextScreen& screen) {
  const uint8_t page = screen.activePage();
  std::string text;
  size_t kept = 0;  // the text up to the last line that is not blank
  for (uint8_t row = 0; row < TextScreen::ROWS; ++row) {
    uint8_t length = TextScreen::COLUMNS;
    while (length > 0) {
      const uint8_t c = screen.cell(page, row, static_cast<uint8_t>(length - 1)).character;
      if (c != ' ' && c != 0) break;
      --length;
    }
    for (uint8_t column = 0; column < length; ++column) {
      appendScreenGlyph(screen.cell(page, row, column).character, text);
    }
    text += '\n';
    if (length > 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

void ScreenDisplay::begin(const TextScreen& screen) {
  if (shown_) return;
  shown_ = true;
  if (!onTerminal()) return;
  send(std::string(ENTER_ALTERNATE));
  invalidate();
  cursorVisible_ = true;
  draw(screen);
}

void ScreenDisplay::draw(const TextScreen& screen) {
  if (!shown_ || !onTerminal()) return;
  const uint8_t page = screen.activePage();
  const bool mono = screen.mode() == TextScreen::MONO_MODE;
  const bool blink = blinking(screen.memory());
  // A terminal smaller than the screen shows its top left part; one that changed size is
  // drawn anew.
  uint8_t rows = TextScreen::ROWS;
  uint8_t columns = TextScreen::COLUMNS;
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = static_cast<uint8_t>(std::min<unsigned>(rows, size.ws_row));
    columns = static_cast<uint8_t>(std::min<unsigned>(columns, size.ws_col));
  }
  std::string out;
  if (rows != shownRows_ || columns != shownColumns_) {
    shownRows_ = rows;
    shownColumns_ = columns;
    invalidate();
    out += "\x1b[0m\x1b[2J";
  }
  const bool full = shownCells_.empty() || blink != shownBlink_;
  shownCells_.resize(size_t{TextScreen::ROWS} * TextScreen::COLUMNS);
  shownBlink_ = blink;
  int attribute = -1;
  int expectRow = -1;
  int expectColumn = -1;
  for (uint8_t row = 0; row < rows; ++row) {
    for (uint8_t column = 0; column < columns; ++column) {
      const Cell cell = screen.cell(page, row, column);
      Cell& shown = shownCells_[size_t{row} * TextScreen::COLUMNS + column];
      if (!full && cell == shown) continue;
      shown = cell;
      if (row != expectRow || column != expectColumn) appendMove(row, column, out);
      if (cell.attribute != attribute) {
        attribute = cell.attribute;
        out += sgrOf(cell.attribute, blink, mono);
      }
      appendScreenGlyph(cell.character, out);
      expectRow = row;
      expectColumn = column + 1;
    }
  }
  const bool visible =
      cursorShows(screen) && screen.cursor(page).row < rows && screen.cursor(page).column < columns;
  const CursorPosition at = screen.cursor(page);
  if (!out.empty() || at != shownCursor_ || visible != cursorVisible_) {
    if (visible) appendMove(at.row, at.column, out);
    if (visible != cursorVisible_) out += visible ? SHOW_CURSOR : HIDE_CURSOR;
    shownCursor_ = at;
    cursorVisible_ = visible;
  }
  if (!out.empty()) send(out);
}

void ScreenDisplay::end(const TextScreen& screen) {
  if (!shown_) return;
  shown_ = false;
  if (fd_ < 0) return;
  if (terminal_) {
    send(std::string(LEAVE_ALTERNATE));
  } else {
    send(textOf(screen));
  }
}

void ScreenDisplay::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the console's own output reports a descriptor that fails
    }
  }
}

}  // namespace rts86::host
