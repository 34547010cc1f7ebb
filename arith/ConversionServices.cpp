// The conversions between LONG, REAL and DOUBLE: services 11 (12, 13, 17), 18, 25, 26,
// 33 and 34. Each takes one operand off the client's stack; SI carries nothing, the
// registers that do not take the result and the flags are left as they came.
#include "arith/ArithServices.h"
#include "arith/Double.h"
#include "arith/NumericGlue.h"
#include "resident/Resident.h"

namespace rts86 {

using namespace numeric_glue;

Leave svcRealToLong(const Resident& r, CallerContext& ctx) {
  deliverLong(r, ctx, longFromDouble(fetchReal(r, ctx)));
  return r.returnToClient(ctx);
}

Leave svcLongToReal(const Resident& r, CallerContext& ctx) {
  deliverReal(r, ctx, realFromDouble(doubleFromLong(fetchLong(r, ctx))));
  return r.returnToClient(ctx);
}

Leave svcDoubleToLong(const Resident& r, CallerContext& ctx) {
  deliverLong(r, ctx, longFromDouble(fetchDouble(r, ctx)));
  return r.returnToClient(ctx);
}

Leave svcLongToDouble(const Resident& r, CallerContext& ctx) {
  deliverDouble(r, ctx, doubleFromLong(fetchLong(r, ctx)));
  return r.returnToClient(ctx);
}

Leave svcDoubleToReal(const Resident& r, CallerContext& ctx) {
  deliverReal(r, ctx, realFromDouble(fetchDouble(r, ctx)));
  return r.returnToClient(ctx);
}

Leave svcRealToDouble(const Resident& r, CallerContext& ctx) {
  deliverDouble(r, ctx, fetchReal(r, ctx));  // fetchReal widens it exactly
  return r.returnToClient(ctx);
}

}  // namespace rts86
