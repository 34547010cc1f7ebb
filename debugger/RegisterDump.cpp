#include "debugger/RegisterDump.h"

#include <array>

#include "debugger/DebuggerLayout.h"
#include "debugger/TextHelpers.h"
#include "resident/Console.h"

namespace rts86 {

CommandResult showRegisters(StopSession& session) {
  namespace dl = debugger_layout;
  const DebugState state = session.state();
  // In the order of the line's labels.
  const std::array<uint16_t, 6> values = {
      session.shownRecord,     session.ctx.regs.di(),   session.r.clientDs(),
      state.locationSegment(), state.locationSegment(), state.locationOffset(),
  };
  for (size_t i = 0; i < values.size(); ++i) {
    const auto field = static_cast<uint16_t>(dl::REGISTER_LINE + i * dl::REGISTER_FIELD_STRIDE +
                                             dl::REGISTER_VALUE_COLUMN);
    writeCodeChars(session.r, field, formatHex(values[i]));
  }
  printCodeText(session.r, dl::REGISTER_LINE);
  return BACK_TO_PROMPT;
}

}  // namespace rts86
