#include "errors/RuntimeError.h"

#include "debugger/StatementHook.h"
#include "resident/Console.h"
#include "resident/CoreTexts.h"
#include "resident/Resident.h"

namespace rts86 {

Leave raiseRuntimeError(const Resident& r, CallerContext& ctx, RuntimeError error) {
  const auto message = static_cast<uint16_t>(core_text::ERROR_MESSAGES +
                                              static_cast<uint16_t>(error) *
                                                  core_text::ERROR_MESSAGE_SLOT);
  // The message's address is kept on the client's stack while the banner prints.
  ctx.push(message);
  ctx.regs.ds() = r.codeSegment();
  printCodeText(r, core_text::BANNER_PREFIX);
  printCodeText(r, ctx.stackWord(0));
  printCodeText(r, core_text::BANNER_SUFFIX);
  ctx.pop();
  r.setCode16(layout::debug_state::MODE_FLAGS,
              r.code16(layout::debug_state::MODE_FLAGS) | layout::MODE_ERROR_STOP);
  return errorStop(r, ctx);
}

Leave raiseStackOverflow(const Resident& r, CallerContext& ctx) {
  if (ctx.regs.sp() <= ERROR_STACK_FLOOR) ctx.regs.sp() = ERROR_STACK_FLOOR;
  return raiseRuntimeError(r, ctx, RuntimeError::ERR_STACK_OVERFLOW);
}

Leave exitClient(const Resident& r, uint8_t status) {
  r.setCode16(layout::debug_state::COUNTDOWN, 0);
  r.setCode16(layout::debug_state::MODE_FLAGS, 0);
  r.dos().terminate(status);
  return Leave::ended;
}

}  // namespace rts86
