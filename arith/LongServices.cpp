// SVC_LONG_MUL (7, 8, 9) and SVC_LONG_DIV (10): the operands come off the client's
// stack, the results go back in DX:AX (and BX for the remainder). BX and CX after the
// multiplication, CX after the division and SI after both carry nothing: they are left
// as they were. The flags are left as they were.
#include "arith/ArithServices.h"
#include "arith/Long.h"
#include "arith/NumericLayout.h"
#include "resident/Resident.h"

namespace rts86 {

namespace {

// A LONG on the stack, low word first.
int32_t popLong(CallerContext& ctx) {
  const uint16_t low = ctx.pop();
  const uint16_t high = ctx.pop();
  return static_cast<int32_t>(uint32_t{high} << 16 | low);
}

void setLongResult(CallerContext& ctx, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  ctx.regs.ax() = static_cast<uint16_t>(bits);
  ctx.regs.dx() = static_cast<uint16_t>(bits >> 16);
}

}  // namespace

Leave svcLongMul(const Resident& r, CallerContext& ctx) {
  const int32_t b = popLong(ctx);  // pushed last
  const int32_t a = popLong(ctx);
  const LongProduct product = longMultiply(a, b);
  r.setData8(numeric_layout::LONG_SIGN_FLAGS, product.signFlags);
  setLongResult(ctx, product.product);
  return r.returnToClient(ctx);
}

Leave svcLongDiv(const Resident& r, CallerContext& ctx) {
  const int32_t dividend = popLong(ctx);  // pushed last
  const int32_t divisor = popLong(ctx);
  if (divisor == 0) {
    // The resident's code divides by the zero divisor after its sign step: the processor's
    // divide error, at the service call, with the operands already off the stack.
    r.setData8(numeric_layout::LONG_SIGN_FLAGS, longSignFlags(dividend, divisor));
    (void)r.returnToClient(ctx);
    return Leave::divideError;
  }
  const LongQuotient q = longDivide(dividend, divisor);
  r.setData8(numeric_layout::LONG_SIGN_FLAGS, q.signFlags);
  setLongResult(ctx, q.quotient);
  ctx.regs.bx() = static_cast<uint16_t>(q.remainder);
  return r.returnToClient(ctx);
}

}  // namespace rts86
