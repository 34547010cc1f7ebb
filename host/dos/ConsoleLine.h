#pragma once
// The console's line input, shared by function 0Ah and reads of the console handle: keys
// are echoed as they are kept, Backspace takes the last one back, a key that does not
// fit rings the bell, an extended key (0 and its scan code) is ignored, Enter ends the
// line and is echoed as CR.

#include <cstdint>
#include <string>

#include "host/dos/Kernel.h"

namespace rts86::host {

// Reads a line of at most capacity - 1 characters into `line` (without the CR).
// ctrlBreak when Ctrl-C is typed, ended when the console's keys run out.
DosOutcome readConsoleLine(Kernel& kernel, uint8_t capacity, std::string& line);

}  // namespace rts86::host
