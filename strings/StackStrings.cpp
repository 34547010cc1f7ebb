// String temporaries on the client's stack: reserve, locate and release.
#include "errors/RuntimeError.h"
#include "resident/Resident.h"
#include "strings/StackString.h"
#include "strings/StringServices.h"

namespace rts86 {

Leave svcStrAlloc(const Resident& r, CallerContext& ctx) {
  Registers& regs = ctx.regs;
  // The dispatcher handed the client's SI over in AX.
  r.setData16(layout::OPERAND_BUFFER, regs.ax());
  const uint16_t length = ctx.pop();
  const uint32_t room = evenLength(length);
  const uint32_t sp = regs.sp();
  // A failure below zero would wrap SP to a high offset among the client's outermost
  // frames; the error stop runs at the floor of the stack instead.
  if (room > sp || sp - room < 2) {
    regs.sp() = 0;
    return raiseStackOverflow(r, ctx);
  }
  regs.sp() = static_cast<uint16_t>(sp - room - 2);
  if (regs.sp() < STACK_LIMIT) return raiseStackOverflow(r, ctx);
  ctx.memory.write16(regs.ss(), regs.sp(), length);
  regs.ax() = length;
  regs.si() = r.data16(layout::OPERAND_BUFFER);
  return r.returnToClient(ctx);
}

Leave svcStrLocate(const Resident& r, CallerContext& ctx) {
  Registers& regs = ctx.regs;
  r.setData16(layout::OPERAND_BUFFER, regs.ax());
  const auto position = static_cast<int16_t>(ctx.pop());
  uint16_t offset = regs.sp();
  uint16_t steps = static_cast<uint16_t>(position);
  if (position < 0) {
    steps = static_cast<uint16_t>(-(position + 1));
    offset = static_cast<uint16_t>(offset + NEGATIVE_BASE_OFFSET);
  }
  for (uint16_t i = 0; i < steps; ++i) {
    offset = static_cast<uint16_t>(offset + ctx.memory.read16(regs.ss(), offset));
    if ((offset & 1) != 0) ++offset;
    offset = static_cast<uint16_t>(offset + 2);
  }
  regs.ax() = offset;
  regs.si() = r.data16(layout::OPERAND_BUFFER);
  return r.returnToClient(ctx);
}

Leave svcStrFree(const Resident& r, CallerContext& ctx) {
  Registers& regs = ctx.regs;
  const uint16_t block = regs.sp();
  // A length word of FFFFh rounds to 10000h, which AX and SP take as 0.
  const auto room = static_cast<uint16_t>(evenLength(ctx.memory.read16(regs.ss(), block)));
  regs.sp() = static_cast<uint16_t>(block + 2 + room);
  regs.ax() = room;
  regs.si() = block;
  return r.returnToClient(ctx);
}

}  // namespace rts86
