#include "host/dos/ConsoleLine.h"

namespace rts86::host {
namespace {

constexpr uint8_t KEY_EXTENDED = 0x00;
constexpr uint8_t KEY_BACKSPACE = 0x08;
constexpr uint8_t KEY_ENTER = 0x0D;
constexpr uint8_t BELL = 0x07;

}  // namespace

DosOutcome readConsoleLine(Kernel& kernel, uint8_t capacity, std::string& line) {
  line.clear();
  for (;;) {
    const auto key = kernel.waitForKey();
    if (!key) return DosOutcome::ended;
    if (*key == KEY_BREAK) return DosOutcome::ctrlBreak;
    if (*key == KEY_ENTER) {
      kernel.write(KEY_ENTER);
      return DosOutcome::resume;
    }
    if (*key == KEY_EXTENDED) {
      if (!kernel.waitForKey()) return DosOutcome::ended;
      continue;
    }
    if (*key == KEY_BACKSPACE) {
      if (!line.empty()) {
        line.pop_back();
        kernel.writeText("\b \b");
      }
      continue;
    }
    if (line.size() + 1 >= capacity) {
      kernel.write(BELL);
      continue;
    }
    line.push_back(static_cast<char>(*key));
    kernel.write(*key);
  }
}

}  // namespace rts86::host
