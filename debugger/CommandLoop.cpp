#include "debugger/CommandLoop.h"

#include <algorithm>
#include <iterator>

#include "debugger/CallChainWalk.h"
#include "debugger/DebuggerLayout.h"
#include "debugger/MemoryDump.h"
#include "debugger/RegisterDump.h"
#include "debugger/StopSession.h"
#include "debugger/VariableDisplay.h"
#include "errors/RuntimeError.h"
#include "resident/Console.h"

namespace rts86 {
namespace {

constexpr uint8_t KEY_ESC = 0x1B;

Leave resume(StopSession& s) {
  const DebugState state = s.state();
  s.ctx.regs.bx() = state.stopRecord();
  s.ctx.regs.bp() = state.stopFrame();
  return s.r.returnToClient(s.ctx);
}

CommandResult step(StopSession& s) {
  s.state().setCountdown(STEP_COUNT);
  printNewLine(s.r);
  return resume(s);
}

// The countdown is already POLL_INTERVAL: every stop set it so.
CommandResult run(StopSession& s) {
  printNewLine(s.r);
  return resume(s);
}

// Continue mode follows the procedure of the stop, whatever location is displayed.
CommandResult continueInProcedure(StopSession& s) {
  const DebugState state = s.state();
  state.setCountdown(CONTINUE_COUNT);
  state.setBreak(state.stopRecord(), s.r.returnTargetSegment());
  printNewLine(s.r);
  return resume(s);
}

CommandResult quit(StopSession& s) {
  return exitClient(s.r, QUIT_STATUS);
}

struct Command {
  uint8_t key;
  bool resumes;  // refused in an error stop
  CommandResult (*run)(StopSession&);
};

constexpr Command kCommands[] = {
    {'s', true, step},
    {'S', true, step},
    {' ', true, run},
    {'c', true, continueInProcedure},
    {'C', true, continueInProcedure},
    {'z', false, quit},
    {'Z', false, quit},
    {KEY_ESC, false, quit},
    {'v', false, listVariables},
    {'V', false, listVariables},
    {'r', false, showRegisters},
    {'d', false, dumpMemory},
    {'t', false, walkToCaller},
    {'T', false, walkToCaller},
    {'u', false, backToStop},
    {'U', false, backToStop},
};

const Command* findCommand(uint8_t key, bool errorStop) {
  const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [key](const Command& c) { return c.key == key; });
  if (found == std::end(kCommands) || (errorStop && found->resumes)) return nullptr;
  return found;
}

// The program was ended while stopped: by the quit key, or under the stop (Ctrl-C, or the
// console's input ended). Its error mode ends with it, so that the next program's stops
// can resume; the countdown keeps its value.
Leave programEnded(StopSession& s) {
  s.state().endErrorMode();
  return Leave::ended;
}

}  // namespace

Leave runStop(const Resident& r, CallerContext& ctx) {
  StopSession session{r, ctx, ctx.regs.bx(), ctx.regs.bp()};
  session.state().setStop(ctx.regs.bx(), ctx.regs.bp());
  showStopLocation(session);
  for (;;) {
    printCodeText(r, debugger_layout::PROMPT_TEXT);
    const std::optional<uint8_t> key = readKey(r);
    if (!key) return programEnded(session);
    const Command* command = findCommand(*key, session.state().isErrorStop());
    // Any other key prints nothing: the prompt follows the echoed key.
    if (command == nullptr) continue;
    if (const CommandResult result = command->run(session)) {
      return *result == Leave::ended ? programEnded(session) : *result;
    }
  }
}

}  // namespace rts86
