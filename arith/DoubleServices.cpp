// The DOUBLE services 27 to 32. Two operands: the left one (pushed last) lies at SS:SP
// and is fetched first. Results go to AX, DX, CX, BX (comparison: CF and ZF); SI carries
// nothing, AX after the comparison is the client's SI as the dispatcher left it, and the
// other flags are left as they came.
#include "arith/ArithServices.h"
#include "arith/Double.h"
#include "arith/NumericGlue.h"
#include "errors/RuntimeError.h"
#include "resident/Resident.h"

namespace rts86 {
namespace {

using numeric_glue::deliverDouble;
using numeric_glue::fetchDouble;

using BinaryOperation = DoubleValue (*)(const DoubleValue&, const DoubleValue&);

Leave binaryService(const Resident& r, CallerContext& ctx, BinaryOperation operation) {
  const DoubleValue left = fetchDouble(r, ctx);
  const DoubleValue right = fetchDouble(r, ctx);
  deliverDouble(r, ctx, operation(left, right));
  return r.returnToClient(ctx);
}

}  // namespace

Leave svcDoubleNeg(const Resident& r, CallerContext& ctx) {
  deliverDouble(r, ctx, doubleNegate(fetchDouble(r, ctx)));
  return r.returnToClient(ctx);
}

Leave svcDoubleAdd(const Resident& r, CallerContext& ctx) {
  return binaryService(r, ctx, doubleAdd);
}

Leave svcDoubleSub(const Resident& r, CallerContext& ctx) {
  return binaryService(r, ctx, doubleSubtract);
}

Leave svcDoubleMul(const Resident& r, CallerContext& ctx) {
  return binaryService(r, ctx, doubleMultiply);
}

Leave svcDoubleDiv(const Resident& r, CallerContext& ctx) {
  const DoubleValue dividend = fetchDouble(r, ctx);
  const DoubleValue divisor = fetchDouble(r, ctx);
  // A zero exponent field in the divisor (either zero, any subnormal) stops the
  // program; both operands are already off the stack, BX and BP as the client passed.
  if ((numeric_glue::fetchedSignExponentWord(r) & 0x7FF0) == 0) {
    return raiseRuntimeError(r, ctx, RuntimeError::ERR_DOUBLE_OVERFLOW);
  }
  deliverDouble(r, ctx, doubleDivide(dividend, divisor));
  return r.returnToClient(ctx);
}

Leave svcDoubleCmp(const Resident& r, CallerContext& ctx) {
  const DoubleValue left = fetchDouble(r, ctx);
  const DoubleValue right = fetchDouble(r, ctx);
  const std::strong_ordering order = doubleCompare(left, right);
  ctx.regs.set(flag::CF, order < 0);
  ctx.regs.set(flag::ZF, order == 0);
  return r.returnToClient(ctx);
}

}  // namespace rts86
