#pragma once
// DOS's console output on the text screen, with the escape sequences that programs send
// for ANSI.SYS: cursor position (H, f) and moves (A, B, C, D), save and restore (s, u),
// erase display (2J, which also homes the cursor) and line (K), attributes (m) and the
// screen modes (=Nh, =Nl). Other sequences are dropped. Characters are written as the
// BIOS teletype writes them, a tab as spaces to the next multiple of 8 columns, as DOS
// expands it; once the program has set attributes, with those.

#include <cstdint>
#include <optional>

#include "host/bios/AnsiParser.h"
#include "host/bios/TextScreen.h"

namespace rts86::host {

class AnsiConsole {
 public:
  explicit AnsiConsole(TextScreen& screen) : screen_(screen) {}

  struct Effect {
    bool bell = false;            // BEL was written
    std::optional<uint8_t> mode;  // ESC[=Nh asked for text mode N
  };
  Effect write(uint8_t byte);
  // Back to the normal attribute and no saved cursor.
  void reset();

 private:
  void apply(Effect& effect);
  void setAttributes();

  TextScreen& screen_;
  AnsiParser parser_;
  std::optional<uint8_t> attribute_;  // set by ESC[...m
  CursorPosition saved_{};
};

}  // namespace rts86::host
