#include "debugger/StatementHook.h"

#include "debugger/CommandLoop.h"
#include "debugger/DebugState.h"
#include "resident/Resident.h"

namespace rts86 {
namespace {

// The countdown ran out (c <= 0): go on, look at the keyboard, or stop.
Leave countdownDecision(const Resident& r, CallerContext& ctx, int16_t c) {
  const DebugState state{r};
  if (c == 0) {
    state.setCountdown(POLL_INTERVAL);
    // A waiting key stops the program; the key itself is no command.
    if (!r.dos().pollKey()) return r.returnToClient(ctx);
    return runStop(r, ctx);
  }
  if (c <= CONTINUE_MODE_LIMIT && ctx.regs.bx() == state.breakRecord() &&
      r.returnTargetSegment() == state.breakSegment()) {
    state.setCountdown(CONTINUE_COUNT);
    return r.returnToClient(ctx);
  }
  state.setCountdown(POLL_INTERVAL);
  return runStop(r, ctx);
}

// One decrement of the countdown; the new value.
int16_t countDown(const Resident& r) {
  const auto c = static_cast<uint16_t>(r.code16(layout::debug_state::COUNTDOWN) - 1);
  r.setCode16(layout::debug_state::COUNTDOWN, c);
  return static_cast<int16_t>(c);
}

}  // namespace

Leave statementInterrupt(const Resident& r, CallerContext& ctx) {
  const int16_t c = countDown(r);
  // The fast path changes nothing else, flags included.
  if (c > 0) return Leave::toClient;
  // As the service dispatcher keeps a client: its DS and the return address.
  r.setCode16(layout::CLIENT_DS, ctx.regs.ds());
  ctx.regs.ds() = r.dataSegment();
  r.setCode16(layout::RETURN_TARGET, ctx.returnIp());
  r.setCode16(layout::RETURN_TARGET + 2, ctx.returnCs());
  return countdownDecision(r, ctx, c);
}

Leave svcStatement(const Resident& r, CallerContext& ctx) {
  const int16_t c = countDown(r);
  if (c > 0) return r.returnToClient(ctx);
  return countdownDecision(r, ctx, c);
}

Leave svcBreak(const Resident& r, CallerContext& ctx) {
  DebugState{r}.setCountdown(0);
  return svcStatement(r, ctx);
}

Leave errorStop(const Resident& r, CallerContext& ctx) {
  return runStop(r, ctx);
}

}  // namespace rts86
