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

// Two LONGs on the stack, each low word first: the one pushed last, then the other.
struct LongPair {
  int32_t top;
  int32_t below;
};
LongPair popLongs(CallerContext& ctx) {
  const std::array<uint16_t, 4> w = ctx.popWords<4>();
  return {static_cast<int32_t>(uint32_t{w[1]} << 16 | w[0]),
          static_cast<int32_t>(uint32_t{w[3]} << 16 | w[2])};
}

// longSignFlags, through DS: a handler starts with DS the resident's data segment, and
// these leave it so until they return.
void storeSignFlags(CallerContext& ctx, uint8_t flags) {
  ctx.memory.write8(ctx.regs.ds(), numeric_layout::LONG_SIGN_FLAGS, flags);
}

void setLongResult(CallerContext& ctx, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  ctx.regs.ax() = static_cast<uint16_t>(bits);
  ctx.regs.dx() = static_cast<uint16_t>(bits >> 16);
}

}  // namespace

Leave svcLongMul(const Resident& r, CallerContext& ctx) {
  const auto [b, a] = popLongs(ctx);  // b pushed last
  const LongProduct product = longMultiply(a, b);
  setLongResult(ctx, product.product);
  storeSignFlags(ctx, product.signFlags);
  return r.returnToClient(ctx);
}

Leave svcLongDiv(const Resident& r, CallerContext& ctx) {
  const auto [dividend, divisor] = popLongs(ctx);  // the dividend pushed last
  if (divisor == 0) {
    // The resident's code divides by the zero divisor after its sign step: the processor's
    // divide error, at the service call, with the operands already off the stack.
    storeSignFlags(ctx, longSignFlags(dividend, divisor));
    (void)r.returnToClient(ctx);
    return Leave::divideError;
  }
  const LongQuotient q = longDivide(dividend, divisor);
  storeSignFlags(ctx, q.signFlags);
  setLongResult(ctx, q.quotient);
  ctx.regs.bx() = static_cast<uint16_t>(q.remainder);
  return r.returnToClient(ctx);
}

}  // namespace rts86
