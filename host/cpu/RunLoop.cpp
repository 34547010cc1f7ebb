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
#include <array>
#include <bit>

namespace rts86::host {
namespace {

// Instructions between looks at requestStop(); also the bound of a chain of blocks (see
// transferTo), and so of the stack it takes where handlers' calls are not tail calls.
constexpr uint64_t kChunk = 1u << 12;
constexpr uint8_t kSingleStepVector = 1;

// IP stays in a register from one instruction to the next (see CpuCore.h).
// Returns the instructions counted, n or fewer (more only by the redundant prefixes of
// the last instruction).
// The first `count` entries of a block whose budget ends inside it: a copy of them with
// an end after them, each with its handler that computes every flag (the flags are
// needed after the last of them). The copy ends at its first side exit, interpreted, the
// instructions after it given back to the budget. Returns the IP to go on at.
__attribute__((noinline)) uint16_t runPartBlock(CpuCore& c, const Block& b, uint32_t ip,
                                                unsigned count) {
  const uint32_t sideExits = b.sideExits & ((uint32_t{1} << count) - 1);
  if (sideExits != 0) {
    const unsigned first = static_cast<unsigned>(std::countr_zero(sideExits));
    c.budget += count - (first + 1);
    count = first + 1;
  }
  // Room for the end entry and, should the last entry run, empty links after it.
  std::array<Decoded, kMaxBlockInstructions + 2> part;
  std::copy_n(b.entries(), count, part.begin());
  if (b.exact != nullptr) {
    for (unsigned i = 0; i < count; ++i) part[i].fn = b.exact[i];
  }
  if (sideExits != 0) {
    // Interpreted from its first byte, where the entry before it ends.
    part[count - 1] = interpretedEntry();
    part[count - 1].end = count >= 2 ? part[count - 2].end : 0;
  }
  part[count] = endEntry();
  part[count].end = part[count - 1].end;
  linksAfter(part[count - 1]) = kNoLinks;
  return part[0].fn(c, part[0], ip);
}

// Blocks of decoded instructions, each entry running the next, but where a block could
// wrap inside CS or at 1 MiB: there instructions are interpreted. The block's last entry
// sees the budget as the one instruction it is, so that a repeated string instruction
// there takes its repetitions. A block ends early when a store reaches decoded code (the
// attention bits rise), the instructions that did not run given back to the budget; a
// block's last entry may go on into the next block itself, taking its instructions from
// the budget (transferTo).
uint64_t runFast(CpuCore& c, uint64_t n) {
  uint16_t ip = c.regs.ip;
  int64_t left = static_cast<int64_t>(n);
  do {
    // Set again by a segment register load, which is interpreted and ends the pass, so
    // that it stays set where the run ends right after one (Cpu::interruptsHeldOff).
    c.inhibitTrap = false;
    const uint32_t at = segBase(c, SEG_CS) + ip;
    const Block* b = nullptr;
    if (ip < kDecodedIpLimit && at < kDecodedLinearLimit) [[likely]] {
      b = c.code.find(at);
      if (b == nullptr) [[unlikely]]
        b = decodeBlock(c, at, ip);
    }
    if (b != nullptr && ip <= b->lastIp) [[likely]] {
      const auto count = static_cast<unsigned>(b->count);
      c.budget = left - (count - 1);
      if (count <= left) [[likely]] {
        ip = b->entries()[0].fn(c, b->entries()[0], ip);
      } else {
        c.budget = 1;
        ip = runPartBlock(c, *b, ip, static_cast<unsigned>(left));
      }
      left = c.budget - 1;
    } else {
      c.budget = left;
      ip = interpretInstruction(c, ip);
      left = c.budget - 1;
    }
  } while (left > 0 && c.attentionBits == 0);
  c.regs.ip = ip;
  c.budget = left;
  return static_cast<uint64_t>(static_cast<int64_t>(n) - left);
}

// One instruction (one repetition of a repeated one), then the single-step interrupt.
uint64_t stepTraced(CpuCore& c) {
  c.inhibitTrap = false;
  c.budget = 1;
  c.regs.ip = interpretInstruction(c, c.regs.ip);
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
  takeUpRegisterFile(c);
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
