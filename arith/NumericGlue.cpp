#include "arith/NumericGlue.h"

#include "arith/NumericReport.h"
#include "resident/Resident.h"

namespace rts86::numeric_glue {
namespace {

// The services have no 16-bit code of their own for the glue to return into; its
// return word names the entry through which they are reached.
constexpr uint16_t GLUE_RETURN_WORD = layout::SERVICE_ENTRY;

uint16_t bufferWord(int word) {
  return static_cast<uint16_t>(layout::OPERAND_BUFFER + 2 * word);
}

void popIntoOperandBuffer(const Resident& r, CallerContext& ctx, int words) {
  r.setData16(layout::GLUE_RETURN, GLUE_RETURN_WORD);
  for (int word = 0; word < words; ++word) r.setData16(bufferWord(word), ctx.pop());
}

uint64_t operandBufferBits(const Resident& r, int words) {
  uint64_t bits = 0;
  for (int word = words - 1; word >= 0; --word) bits = (bits << 16) | r.data16(bufferWord(word));
  return bits;
}

void storeInOperandBuffer(const Resident& r, uint64_t bits, int words) {
  for (int word = 0; word < words; ++word) {
    r.setData16(bufferWord(word), static_cast<uint16_t>(bits >> (16 * word)));
  }
}

}  // namespace

DoubleValue fetchDouble(const Resident& r, CallerContext& ctx) {
  popIntoOperandBuffer(r, ctx, 4);
  return readDouble(operandBufferBits(r, 4));
}

DoubleValue fetchReal(const Resident& r, CallerContext& ctx) {
  popIntoOperandBuffer(r, ctx, 2);
  return doubleFromReal(static_cast<uint32_t>(operandBufferBits(r, 2)));
}

int32_t fetchLong(const Resident& r, CallerContext& ctx) {
  popIntoOperandBuffer(r, ctx, 2);
  return static_cast<int32_t>(static_cast<uint32_t>(operandBufferBits(r, 2)));
}

uint16_t fetchedSignExponentWord(const Resident& r) {
  return r.data16(bufferWord(3));
}

void deliverDouble(const Resident& r, CallerContext& ctx, const DoubleValue& value) {
  const Packed<uint64_t> packed = packDouble(value);
  if (packed.overflow) reportNumericError(r, NUM_ERR_OVERFLOW);
  storeInOperandBuffer(r, packed.bits, 4);
  ctx.regs.ax() = r.data16(bufferWord(0));
  ctx.regs.dx() = r.data16(bufferWord(1));
  ctx.regs.cx() = r.data16(bufferWord(2));
  ctx.regs.bx() = r.data16(bufferWord(3));
}

void deliverReal(const Resident& r, CallerContext& ctx, const Packed<uint32_t>& real) {
  if (real.overflow) reportNumericError(r, NUM_ERR_OVERFLOW);
  storeInOperandBuffer(r, real.bits, 2);
  ctx.regs.ax() = r.data16(bufferWord(0));
  ctx.regs.dx() = r.data16(bufferWord(1));
}

void deliverLong(const Resident& r, CallerContext& ctx, const Packed<uint32_t>& n) {
  if (n.overflow) reportNumericError(r, NUM_ERR_OVERFLOW);
  ctx.regs.ax() = static_cast<uint16_t>(n.bits);
  ctx.regs.dx() = static_cast<uint16_t>(n.bits >> 16);
}

}  // namespace rts86::numeric_glue
