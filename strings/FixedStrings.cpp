// Assignment and concatenation of fixed-length, blank-padded strings.
#include <algorithm>

#include "resident/Resident.h"
#include "strings/ByteRuns.h"
#include "strings/StringServices.h"

namespace rts86 {

Leave svcStrAssign(const Resident& r, CallerContext& ctx) {
  Registers& regs = ctx.regs;
  regs.ds() = r.clientDs();
  regs.si() = regs.ax();
  const uint16_t copied = std::min(regs.cx(), regs.dx());
  copyBytes(ctx.memory, regs.ds(), regs.si(), regs.es(), regs.di(), copied);
  fillBlanks(ctx.memory, regs.es(), regs.di(), static_cast<uint16_t>(regs.dx() - copied));
  regs.cx() = 0;
  return r.returnKeepingDs(ctx);
}

Leave svcStrConcat(const Resident& r, CallerContext& ctx) {
  Registers& regs = ctx.regs;
  regs.ds() = r.clientDs();
  regs.si() = regs.ax();
  const uint16_t firstLength = regs.cx();
  const uint16_t targetLength = regs.dx();
  copyBytes(ctx.memory, regs.ds(), regs.si(), regs.es(), regs.di(),
            std::min(firstLength, targetLength));
  // The second source's words leave the stack even when the first source filled the target.
  const uint16_t secondLength = ctx.pop();
  uint16_t secondOffset = ctx.pop();
  const uint16_t secondSegment = ctx.pop();
  if (firstLength < targetLength) {
    const auto room = static_cast<uint16_t>(targetLength - firstLength);
    const uint16_t copied = std::min(secondLength, room);
    copyBytes(ctx.memory, secondSegment, secondOffset, regs.es(), regs.di(), copied);
    fillBlanks(ctx.memory, regs.es(), regs.di(), static_cast<uint16_t>(room - copied));
  }
  regs.cx() = 0;
  return r.returnKeepingDs(ctx);
}

}  // namespace rts86
