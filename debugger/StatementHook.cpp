#include "debugger/StatementHook.h"

#include "errors/RuntimeError.h"
#include "resident/Resident.h"

namespace rts86 {

// Placeholder until the debugger is built: statements run, and the error stop ends the
// client with QUIT_STATUS, as the quit key would.
Leave statementInterrupt(const Resident&, CallerContext&) { return Leave::toClient; }
Leave svcStatement(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcBreak(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave errorStop(const Resident& r, CallerContext&) { return exitClient(r, QUIT_STATUS); }
void layDebuggerImage(AddressSpace&, uint16_t) {}

}  // namespace rts86
