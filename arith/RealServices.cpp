// The REAL services, 19 to 24 and 35 to 40. Each takes its REALs off the client's stack
// (the left operand pushed last, so it lies on top) and returns the result in DX:AX or,
// for the comparison, in the flags. The arithmetic services set DI = 0, as the resident's
// package leaves it, also when they raise "REAL overflow"; CX and SI carry nothing and
// are left as they were, and so are the flags.
#include "arith/ArithServices.h"
#include "arith/Real.h"
#include "errors/RuntimeError.h"
#include "machine/Registers.h"
#include "resident/Resident.h"

namespace rts86 {

namespace {

// A REAL on the stack, word 0 first.
uint32_t popReal(CallerContext& ctx) {
  const uint16_t low = ctx.pop();
  const uint16_t high = ctx.pop();
  return uint32_t{high} << 16 | low;
}

void setRealResult(CallerContext& ctx, uint32_t bits) {
  ctx.regs.ax() = static_cast<uint16_t>(bits);
  ctx.regs.dx() = static_cast<uint16_t>(bits >> 16);
}

// Both operands are off the stack before the operation runs, so an overflow stops with
// the stack as the client had it before it pushed them, and BX and BP untouched.
Leave realArithmetic(const Resident& r, CallerContext& ctx,
                     RealResult (*operation)(uint32_t, uint32_t)) {
  const uint32_t left = popReal(ctx);
  const uint32_t right = popReal(ctx);
  const RealResult result = operation(left, right);
  ctx.regs.di() = 0;
  if (!result) return raiseRuntimeError(r, ctx, RuntimeError::ERR_REAL_OVERFLOW);
  setRealResult(ctx, *result);
  return r.returnToClient(ctx);
}

}  // namespace

Leave svcRealNeg(const Resident& r, CallerContext& ctx) {
  setRealResult(ctx, realNegate(popReal(ctx)));
  return r.returnToClient(ctx);
}

Leave svcRealAdd(const Resident& r, CallerContext& ctx) {
  return realArithmetic(r, ctx, realAdd);
}

Leave svcRealSub(const Resident& r, CallerContext& ctx) {
  return realArithmetic(r, ctx, realSubtract);
}

Leave svcRealMul(const Resident& r, CallerContext& ctx) {
  return realArithmetic(r, ctx, realMultiply);
}

Leave svcRealDiv(const Resident& r, CallerContext& ctx) {
  return realArithmetic(r, ctx, realDivide);
}

// The result is in the flags; the operands stay in the registers where the comparison
// left them: the left in DX:AX, the right in SI:CX.
Leave svcRealCmp(const Resident& r, CallerContext& ctx) {
  const uint32_t left = popReal(ctx);
  const uint32_t right = popReal(ctx);
  const uint16_t order = realCompare(left, right);
  setRealResult(ctx, left);
  ctx.regs.cx() = static_cast<uint16_t>(right);
  ctx.regs.si() = static_cast<uint16_t>(right >> 16);
  ctx.regs.di() = 0;
  ctx.regs.flags = static_cast<uint16_t>((ctx.regs.flags & ~flag::ARITHMETIC) | order);
  return r.returnToClient(ctx);
}

}  // namespace rts86
