#pragma once
// Shows the text screen on the program's output once the program has taken the screen
// over. On a terminal: the terminal's alternate screen, kept equal to the active page
// (only the cells that changed are sent), the cursor where the BIOS has it, and the
// user's screen back at the end. Anywhere else: nothing while it runs, and at the end the
// final screen as lines of UTF-8 text, trailing blanks and blank lines dropped.
//
// Attributes are the 16 colours: the low nibble the foreground (8-15 bright), bits 4-6
// the background; bit 7 is blink while the BIOS has blinking on (the default), shown
// with the terminal's blink, and a bright background once a program turns it off
// (interrupt 10h, 1003h). In mode 7, attributes are the monochrome card's: underline,
// bright, reverse.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/bios/TextScreen.h"

namespace rts86::host {

class ScreenDisplay {
 public:
  // fd: where the screen is shown; terminal: it is a terminal. fd < 0: nowhere.
  ScreenDisplay(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}
  ScreenDisplay(const ScreenDisplay&) = delete;
  ScreenDisplay& operator=(const ScreenDisplay&) = delete;

  // What takes a terminal's screen and what gives the user's screen back.
  static constexpr std::string_view ENTER_ALTERNATE = "\x1b[?1049h\x1b[H\x1b[2J";
  static constexpr std::string_view LEAVE_ALTERNATE = "\x1b[0m\x1b[?25h\x1b[?1049l";

  bool onTerminal() const { return fd_ >= 0 && terminal_; }
  int fd() const { return fd_; }
  // The terminal's screen was lost (the job was stopped): the next draw sends it all.
  void invalidate() { shownCells_.clear(); }
  bool shown() const { return shown_; }

  // Takes the terminal over (alternate screen) and draws the whole screen.
  void begin(const TextScreen& screen);
  // Sends what changed since the last draw.
  void draw(const TextScreen& screen);
  // Gives the terminal back, or writes the final screen where there is no terminal.
  void end(const TextScreen& screen);

  // The text of the active page: its lines, trailing blanks and blank lines dropped,
  // each ending in a newline.
  static std::string textOf(const TextScreen& screen);
  // The SGR sequence of an attribute.
  static std::string sgrOf(uint8_t attribute, bool blink, bool mono);

 private:
  void send(const std::string& bytes);

  int fd_;
  bool terminal_;
  bool shown_ = false;
  std::vector<Cell> shownCells_;
  CursorPosition shownCursor_{};
  bool cursorVisible_ = true;
  bool shownBlink_ = true;
  uint8_t shownRows_ = TextScreen::ROWS;
  uint8_t shownColumns_ = TextScreen::COLUMNS;
};

}  // namespace rts86::host
