// Placeholder until the DOUBLE services and conversions are built: each returns as an
// unknown service.
#include "arith/ArithServices.h"
#include "arith/NumericImage.h"
#include "resident/Resident.h"

namespace rts86 {

Leave svcRealToLong(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcLongToReal(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleToLong(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcLongToDouble(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleNeg(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleAdd(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleSub(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleMul(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleDiv(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleCmp(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcDoubleToReal(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
Leave svcRealToDouble(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }

void layNumericImage(AddressSpace&, uint16_t) {}

}  // namespace rts86
