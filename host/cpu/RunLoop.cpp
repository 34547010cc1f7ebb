// The run loop. The fast loop runs whole chunks of instructions without looking at
// anything but the attention bits, which only HLT, a host entry, and an instruction that
// may set TF (POPF, IRET) raise. While TF is set the instructions run one at a time, each
// followed by the single-step interrupt: TF as it was before an instruction decides, so
// POPF or IRET setting TF traps only after the next instruction, and a segment register
// load holds the trap off for one instruction.

#include "host/cpu/RunLoop.h"

#include <algorithm>

namespace rts86::host {
namespace {

constexpr uint64_t kChunk = 1u << 16;  // instructions between looks at requestStop()
constexpr uint8_t kSingleStepVector = 1;

// IP stays in a register from one instruction to the next (see CpuCore.h).
uint64_t runFast(CpuCore& c, uint64_t n) {
  const OpHandler* const table = c.table.data();
  uint16_t ip = c.regs.ip;
  uint64_t done = 0;
  do {
    c.instrStart = ip;
    const uint8_t op = load8(c, segBase(c, SEG_CS), ip);
    ip = table[op](c, static_cast<uint16_t>(ip + 1));
    ++done;
  } while (done < n && c.attentionBits == 0);
  c.regs.ip = ip;
  return done;
}

void stepTraced(CpuCore& c) {
  c.inhibitTrap = false;
  c.repBurst = 1;
  const uint16_t ip = c.regs.ip;
  c.instrStart = ip;
  const uint8_t op = load8(c, segBase(c, SEG_CS), ip);
  c.regs.ip = c.table[op](c, static_cast<uint16_t>(ip + 1));
  c.repBurst = UNLIMITED_BURST;
  const bool ended = (c.attentionBits & (attention::HALT | attention::HOST_STOP)) != 0;
  if (!ended && !c.inhibitTrap) raiseInterrupt(c, kSingleStepVector);
}

RunResult finish(CpuCore& c, StopReason reason, uint64_t done) {
  materialiseFlags(c);
  RunResult r;
  r.reason = reason;
  r.cs = c.regs.cs();
  r.ip = reason == StopReason::Halted ? c.haltIp : c.regs.ip;
  r.instructions = done;
  c.instructions += done;
  return r;
}

}  // namespace

RunResult runInstructions(CpuCore& c, uint64_t maxInstructions) {
  loadFlags(c, c.regs.flags);
  c.attentionBits = 0;
  uint64_t done = 0;
  for (;;) {
    if (c.stopRequested.exchange(false, std::memory_order_relaxed)) {
      return finish(c, StopReason::StoppedByHost, done);
    }
    if (done >= maxInstructions) return finish(c, StopReason::BudgetExhausted, done);
    if (flagSet(c, flag::TF)) {
      stepTraced(c);
      ++done;
    } else {
      done += runFast(c, std::min(maxInstructions - done, kChunk));
    }
    if (c.attentionBits != 0) {
      const uint8_t bits = c.attentionBits;
      c.attentionBits = 0;
      if (bits & attention::HALT) return finish(c, StopReason::Halted, done);
      if (bits & attention::HOST_STOP) return finish(c, StopReason::StoppedByHost, done);
    }
  }
}

}  // namespace rts86::host
