#include "resident/Resident.h"

#include "debugger/StatementHook.h"
#include "resident/ServiceTable.h"

namespace rts86 {

Leave Resident::serviceEntry(CallerContext& ctx) const {
  setCode16(layout::CLIENT_DS, ctx.regs.ds());
  ctx.regs.ds() = dataSegment();
  setCode16(layout::RETURN_TARGET, ctx.returnIp());
  setCode16(layout::RETURN_TARGET + 2, ctx.returnCs());
  const auto serviceId = static_cast<uint8_t>(ctx.regs.ax());
  ctx.regs.ax() = ctx.regs.si();
  ctx.regs.si() = static_cast<uint16_t>(2 * serviceId);
  // A number past the table is outside the interface: it returns at once.
  if (serviceId >= SERVICE_COUNT) return returnToClient(ctx);
  return serviceHandler(serviceId)(*this, ctx);
}

Leave Resident::statementEntry(CallerContext& ctx) const { return statementInterrupt(*this, ctx); }

Leave Resident::returnToClient(CallerContext& ctx) const {
  ctx.regs.ds() = clientDs();
  return returnKeepingDs(ctx);
}

Leave Resident::returnKeepingDs(CallerContext& ctx) const {
  ctx.returnIp() = returnTargetOffset();
  ctx.returnCs() = returnTargetSegment();
  return Leave::toClient;
}

}  // namespace rts86
