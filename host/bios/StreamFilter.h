#pragma once
// What of a program's byte stream may reach the user's terminal. The sequences programs
// send for ANSI.SYS pass (cursor position and moves, erase, attributes), translated
// where the terminal's meaning differs: save and restore become ESC 7 and ESC 8, and
// erasing the display also homes the cursor. Every other escape sequence or string (the
// alternate screen, the mouse, the title, keypad modes, character sets, resets, ANSI.SYS
// screen modes) is dropped, as are SO and SI, which switch the terminal's character set:
// nothing a program writes can leave the terminal in a mode. Attributes left set are
// reset at the end.

#include <cstdint>
#include <string>

#include "host/bios/AnsiParser.h"

namespace rts86::host {

class StreamFilter {
 public:
  // Appends what the terminal gets for `byte`.
  void filter(uint8_t byte, std::string& out);
  // What the terminal gets at the end: the attributes reset if a program set them.
  std::string finish();

 private:
  void passControlSequence(std::string& out);

  AnsiParser parser_;
  bool attributesSet_ = false;
};

}  // namespace rts86::host
