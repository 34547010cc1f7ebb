#include "host/dos/ConsoleLine.h"

#include "host/dos/FileIo.h"

namespace rts86::host {
namespace {

constexpr uint8_t KEY_EXTENDED = 0x00;
constexpr uint8_t KEY_BACKSPACE = 0x08;
constexpr uint8_t KEY_ENTER = 0x0D;
constexpr uint8_t KEY_LINE_FEED = 0x0A;
constexpr uint8_t BELL = 0x07;

// Takes a key into the line as the console's editing does: Backspace takes the last
// one back, a key that does not fit rings the bell, any other is kept and echoed.
void edit(Kernel& kernel, uint8_t capacity, std::string& line, uint8_t key) {
  if (key == KEY_BACKSPACE) {
    if (!line.empty()) {
      line.pop_back();
      kernel.writeText("\b \b");
    }
    return;
  }
  if (line.size() + 1 >= capacity) {
    kernel.write(BELL);
    return;
  }
  line.push_back(static_cast<char>(key));
  kernel.write(key);
}

// A line from a redirected standard input: a line feed ends it as Enter does (a CR LF
// pair once), and so does the end of the input after some characters; at the end with
// none the program waits for a key that will not come, as the console's does.
DosOutcome readRedirectedLine(Kernel& kernel, OpenFile& input, uint8_t capacity,
                              std::string& line) {
  for (;;) {
    const auto key = nextInputByte(kernel, input, true);
    if (!key && line.empty()) {
      kernel.endProcess(EndCause::inputUsedUp, 0);
      return DosOutcome::ended;
    }
    if (!key || *key == KEY_ENTER || *key == KEY_LINE_FEED) {
      if (key == KEY_ENTER && nextInputByte(kernel, input, false) == KEY_LINE_FEED) {
        (void)nextInputByte(kernel, input, true);
      }
      kernel.write(KEY_ENTER);
      return DosOutcome::resume;
    }
    if (*key == KEY_BREAK) return DosOutcome::ctrlBreak;
    edit(kernel, capacity, line, *key);
  }
}

}  // namespace

DosOutcome readConsoleLine(Kernel& kernel, uint8_t capacity, std::string& line) {
  line.clear();
  kernel.console().flush();
  if (OpenFile* input = redirectedInput(kernel)) {
    return readRedirectedLine(kernel, *input, capacity, line);
  }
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
    edit(kernel, capacity, line, *key);
  }
}

}  // namespace rts86::host
