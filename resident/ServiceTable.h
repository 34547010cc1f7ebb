#pragma once
// The 43 handlers behind interrupt 60h, one per ServiceId.
//
// Contract of a handler: it starts with ctx.regs.ds = the resident data segment, AX =
// the client's SI, SI = 2 x ServiceId, SS:SP the client's stack as before the
// interrupt, and the other registers as the client left them. It pops its own stack
// operands and leaves through Resident::returnToClient or returnKeepingDs, a run-time
// error, or the end of the client program.

#include <array>

#include "machine/CallerContext.h"
#include "resident/Leave.h"
#include "resident/ServiceId.h"

namespace rts86 {

class Resident;

using ServiceHandler = Leave (*)(const Resident&, CallerContext&);

// By ServiceId; serviceId < SERVICE_COUNT.
extern const std::array<ServiceHandler, SERVICE_COUNT> kServiceHandlers;
inline ServiceHandler serviceHandler(uint8_t serviceId) {
  return kServiceHandlers[serviceId];
}

}  // namespace rts86
