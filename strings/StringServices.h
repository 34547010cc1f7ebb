#pragma once
// String temporaries on the client's stack (1 to 3) and fixed-length strings (4 to 6).

#include "machine/CallerContext.h"
#include "resident/Leave.h"

namespace rts86 {

class Resident;

Leave svcStrAlloc(const Resident& r, CallerContext& ctx);    // 1
Leave svcStrLocate(const Resident& r, CallerContext& ctx);   // 2
Leave svcStrFree(const Resident& r, CallerContext& ctx);     // 3
Leave svcStrAssign(const Resident& r, CallerContext& ctx);   // 4
Leave svcStrCompare(const Resident& r, CallerContext& ctx);  // 5
Leave svcStrConcat(const Resident& r, CallerContext& ctx);   // 6

}  // namespace rts86
