#pragma once
// The check and error services, and the exit.

#include "machine/CallerContext.h"
#include "resident/Leave.h"

namespace rts86 {

class Resident;

Leave svcEnterCheck(const Resident& r, CallerContext& ctx);    // 14
Leave svcErrIndex(const Resident& r, CallerContext& ctx);      // 15
Leave svcErrSubstring(const Resident& r, CallerContext& ctx);  // 16
Leave svcExit(const Resident& r, CallerContext& ctx);          // 41

}  // namespace rts86
