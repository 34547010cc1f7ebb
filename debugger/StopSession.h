#pragma once
// What the commands of one stop share: the installed copy, the stopped client, and the
// DisplayedLocation. The command loop holds the location's record anchor and frame
// pointer; DebugState holds its code segment and return offset.

#include <cstdint>
#include <optional>

#include "debugger/DebugState.h"
#include "debugger/DebugTables.h"
#include "machine/CallerContext.h"
#include "resident/Leave.h"
#include "resident/Resident.h"

namespace rts86 {

struct StopSession {
  const Resident& r;
  CallerContext& ctx;
  uint16_t shownRecord;
  uint16_t shownFrame;

  DebugState state() const { return DebugState{r}; }
  uint16_t shownSegment() const { return state().locationSegment(); }
  uint16_t shownOffset() const { return state().locationOffset(); }
  ProcedureRecord record() const { return {r.memory(), shownSegment(), shownRecord}; }
};

// How a command ends: back at the prompt (nullopt), or leaving the stop, to the client
// or because the program is over (the quit key, or the console's input ended).
using CommandResult = std::optional<Leave>;
constexpr CommandResult BACK_TO_PROMPT = std::nullopt;

}  // namespace rts86
