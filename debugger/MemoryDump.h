#pragma once
// The d command: memory as hexadecimal words, 16 bytes a line, from a segment and an
// offset typed in hexadecimal, line after line while the user answers with a blank.

#include "debugger/StopSession.h"

namespace rts86 {

// Reads the segment and then the offset with readHex; each line is a new line, the head
// "ssss:oooo=" and eight words "xxxx " (offsets wrap inside the segment), then one key:
// a blank dumps the next 16 bytes, any other key ends the dump (the prompt follows).
CommandResult dumpMemory(StopSession& session);

}  // namespace rts86
