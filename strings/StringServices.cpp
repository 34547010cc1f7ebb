// Placeholder until the string services are built: each returns as an unknown service.
#include "strings/StringServices.h"

#include "resident/Resident.h"

namespace rts86 {

Leave svcStrAlloc(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcStrLocate(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcStrFree(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcStrAssign(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcStrCompare(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcStrConcat(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }

}  // namespace rts86
