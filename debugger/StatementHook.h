#pragma once
// The statement debugger's entries: the statement interrupt, services 0 and 42, and the
// stop that run-time errors enter.

#include <cstdint>

#include "machine/AddressSpace.h"
#include "machine/CallerContext.h"
#include "resident/Leave.h"

namespace rts86 {

class Resident;

// Interrupt 61h (the frame already taken apart, see CallerContext).
Leave statementInterrupt(const Resident& r, CallerContext& ctx);

Leave svcStatement(const Resident& r, CallerContext& ctx);  // 0
Leave svcBreak(const Resident& r, CallerContext& ctx);      // 42

// The stop of a run-time error, entered by raiseRuntimeError after its banner, with the
// error-stop bit set, returnTarget at the failing call and the client's BX and BP.
Leave errorStop(const Resident& r, CallerContext& ctx);

// Lays the debugger's texts, buffers and persistent words in
// layout::DEBUGGER_REGION of the code segment.
void layDebuggerImage(AddressSpace& memory, uint16_t codeSegment);

}  // namespace rts86
