#pragma once
// A debugger stop: the location line, then the "Debug:" prompt and its one-key
// commands until one resumes the client or the program ends.

#include "machine/CallerContext.h"
#include "resident/Leave.h"
#include "resident/Resident.h"

namespace rts86 {

// Stops at returnTarget with the client's BX (record) and BP (frame). In an error stop
// (mode flags bit 0) the resuming keys s, S, blank, c and C count as other keys. A
// resume sets BX and BP back to the stop's and leaves through returnToClient; the quit
// keys end the program with QUIT_STATUS; Leave::ended also when a key read finds the
// console's input over, with nothing more changed.
Leave runStop(const Resident& r, CallerContext& ctx);

}  // namespace rts86
