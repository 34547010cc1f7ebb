#pragma once
// The r command: one line of register values for the DisplayedLocation.

#include "debugger/StopSession.h"

namespace rts86 {

// "BX=xxxxH DI=xxxxH DS=xxxxH ES=xxxxH CS=xxxxH IP=xxxxH " and its line end, with no new
// line before it: BX the displayed record, DI the client's, DS clientDs, ES and CS the
// displayed code segment, IP the displayed return offset.
CommandResult showRegisters(StopSession& session);

}  // namespace rts86
