#include "errors/CheckServices.h"

#include "errors/RuntimeError.h"
#include "resident/Resident.h"

namespace rts86 {

Leave svcEnterCheck(const Resident& r, CallerContext& ctx) {
  if (ctx.regs.sp() < STACK_LIMIT) return raiseStackOverflow(r, ctx);
  // The dispatcher handed the client's SI over in AX.
  if (ctx.regs.ax() != ctx.regs.dx()) {
    return raiseRuntimeError(r, ctx, RuntimeError::ERR_PARAMETER_COUNT);
  }
  return r.returnToClient(ctx);
}

Leave svcErrIndex(const Resident& r, CallerContext& ctx) {
  return raiseRuntimeError(r, ctx, RuntimeError::ERR_ARRAY_INDEX);
}

Leave svcErrSubstring(const Resident& r, CallerContext& ctx) {
  return raiseRuntimeError(r, ctx, RuntimeError::ERR_SUBSTRING);
}

Leave svcExit(const Resident& r, CallerContext& ctx) {
  return exitClient(r, static_cast<uint8_t>(ctx.regs.dx()));
}

}  // namespace rts86
