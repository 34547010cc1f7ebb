// Placeholder until the LONG and REAL services are built: each returns as an unknown
// service.
#include "arith/ArithServices.h"
#include "resident/Resident.h"

namespace rts86 {

Leave svcLongMul(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcLongDiv(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealNeg(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealAdd(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealSub(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealMul(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealDiv(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealCmp(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }

}  // namespace rts86
