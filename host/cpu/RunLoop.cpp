// The run loop. The fast loop runs whole chunks of instructions without looking at
// anything but the attention bits, which only HLT, a host entry, and an instruction that
// may set TF (POPF, IRET) raise. A chunk is counted down in CpuCore::budget, from which
// a repeated string instruction takes its repetitions and a chain of prefixes its
// redundant prefixes, so a chunk is bounded work whatever it executes. While TF is set the
// instructions run one at a time, each followed by the single-step interrupt: TF as it was before
// an instruction decides, so POPF or IRET setting TF traps only after the next instruction, and a
// segment register load holds the trap off for one instruction.

#include "host/cpu/RunLoop.h"

#include <algorithm>

namespace rts86::host {
namespace {

constexpr uint64_t kChunk = 1u << 16;  // instructions between looks at requestStop()
constexpr uint8_t kSingleStepVector = 1;

// IP stays in a register from one instruction to the next (see CpuCore.h).
// Returns the instructions counted, n or fewer (more only by the redundant prefixes of
// the last instruction).
uint64_t runFast(CpuCore& c, uint64_t n) {
  const OpHandler* const table = c.table.data();
  uint16_t ip = c.regs.ip;
  c.budget = static_cast<int64_t>(n);
  do {
    c.instrStart = ip;
    const uint8_t op = load8(c, segBase(c, SEG_CS), ip);
    ip = table[op](c, static_cast<uint16_t>(ip + 1));
  } while (--c.budget > 0 && c.attentionBits == 0);
  c.regs.ip = ip;
  return static_cast<uint64_t>(static_cast<int64_t>(n) - c.budget);
}

// One instruction (one repetition of a repeated one), then the single-step interrupt.
uint64_t stepTraced(CpuCore& c) {
  c.inhibitTrap = false;
  c.budget = 1;
  const uint16_t ip = c.regs.ip;
  c.instrStart = ip;
  const uint8_t op = load8(c, segBase(c, SEG_CS), ip);
  c.regs.ip = c.table[op](c, static_cast<uint16_t>(ip + 1));
  const bool ended = (c.attentionBits & (attention::HALT | attention::HOST_STOP)) != 0;
  if (!ended && !c.inhibitTrap) raiseInterrupt(c, kSingleStepVector);
  return static_cast<uint64_t>(2 - c.budget);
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
      done += stepTraced(c);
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
