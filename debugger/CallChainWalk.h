#pragma once
// The t/T and u/U commands: move the DisplayedLocation to the caller through the
// ClientFrame chain, and back to the location of the stop. Neither changes where the
// client resumes, nor the stop record and frame.

#include "debugger/StopSession.h"

namespace rts86 {

// At the outermost procedure nothing happens. Otherwise a new line, the caller's
// record, frame, code segment and return offset become the DisplayedLocation, and its
// location line is shown.
CommandResult walkToCaller(StopSession& session);

// A new line; the DisplayedLocation becomes the stop's again and is shown.
CommandResult backToStop(StopSession& session);

// Makes the stop's location (stop record and frame, returnTarget) the displayed one.
void showStopLocation(StopSession& session);

}  // namespace rts86
