#include "debugger/CallChainWalk.h"

#include "debugger/Location.h"
#include "resident/Console.h"

namespace rts86 {

CommandResult walkToCaller(StopSession& session) {
  if (session.record().isOutermost()) return BACK_TO_PROMPT;
  printNewLine(session.r);
  const ClientFrame frame =
      readClientFrame(session.r.memory(), session.ctx.regs.ss(), session.shownFrame);
  session.shownRecord = frame.callerRecord;
  session.shownFrame = frame.callerFrame;
  session.state().setLocation(frame.returnSegment, frame.returnOffset);
  showLocation(session.r, session.record(), session.shownOffset());
  return BACK_TO_PROMPT;
}

void showStopLocation(StopSession& session) {
  const DebugState state = session.state();
  session.shownRecord = state.stopRecord();
  session.shownFrame = state.stopFrame();
  state.setLocation(session.r.returnTargetSegment(), session.r.returnTargetOffset());
  showLocation(session.r, session.record(), session.shownOffset());
}

CommandResult backToStop(StopSession& session) {
  printNewLine(session.r);
  showStopLocation(session);
  return BACK_TO_PROMPT;
}

}  // namespace rts86
