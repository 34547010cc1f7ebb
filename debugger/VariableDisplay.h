#pragma once
// The v and V commands: the variables of the DisplayedLocation's procedure, one line
// each, with a raw view and, for numbers, a formatted view; a pause for a key before
// the 12th counted entry and then before every 16th.

#include "debugger/StopSession.h"

namespace rts86 {

CommandResult listVariables(StopSession& session);

}  // namespace rts86
