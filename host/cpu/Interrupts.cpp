// Interrupt delivery, host entries, and the instructions INT n, INT 3, INTO, IRET, HLT.
//
// An interrupt pushes FLAGS, CS and IP, clears IF and TF and loads CS:IP from the vector
// table. When the vector holds the address of a registered host entry, the entry is
// called directly instead, the frame never built: one comparison against what the
// vector held last time decides it.

#include <cstring>

#include "host/cpu/CpuCore.h"

namespace rts86::host {
namespace {

constexpr uint8_t kBreakpointVector = 3;
constexpr uint8_t kOverflowVector = 4;
constexpr uint8_t kUndefinedOpcodeVector = 6;

void refreshSlot(CpuCore& c, VectorSlot& slot, uint32_t raw) {
  const auto segment = static_cast<uint16_t>(raw >> 16);
  const auto offset = static_cast<uint16_t>(raw);
  const auto it = c.entries.find(AddressSpace::linear(segment, offset));
  slot.entry = it == c.entries.end() ? nullptr : &it->second;
  slot.key = raw | kSlotValid;
  if (slot.entry != nullptr) slot.key |= kSlotHostEntry;
  if (slot.entry != nullptr && slot.entry->counterLinear != HostEntryRecord::kNoCounter) {
    slot.key |= kSlotCounted;
  }
}

uint16_t intN(CpuCore& c, uint16_t ip) {
  const uint8_t n = fetch8(c, ip);
  return interruptAt(c, ip, n);
}
uint16_t int3(CpuCore& c, uint16_t ip) {
  return interruptAt(c, ip, kBreakpointVector);
}
uint16_t into(CpuCore& c, uint16_t ip) {
  return flagSet(c, flag::OF) ? interruptAt(c, ip, kOverflowVector) : ip;
}
uint16_t iret(CpuCore& c, uint16_t) {
  popInterruptFrame(c);
  return c.regs.ip;
}

uint16_t hlt(CpuCore& c, uint16_t ip) {
  c.haltIp = c.instrStart;
  c.attentionBits |= attention::HALT;
  return ip;
}

// 0Fh is undefined on the 80186; 0F 0B at a registered address is a host entry reached
// by a jump, a call or a return, with an interrupt frame on the stack.
uint16_t opcode0F(CpuCore& c, uint16_t ip) {
  const auto at = static_cast<uint16_t>(ip - 1);
  if (at == c.instrStart && load8(c, segBase(c, SEG_CS), ip) == HOST_ENTRY_BYTE1) {
    const auto it = c.entries.find((segBase(c, SEG_CS) + at) & AddressSpace::kMask);
    if (it != c.entries.end()) {
      popInterruptFrame(c);
      callHostEntry(c, it->second);
      return c.regs.ip;
    }
  }
  return undefinedOpcode(c, ip);
}

}  // namespace

void raiseInterrupt(CpuCore& c, uint8_t n) {
  const uint32_t raw = vectorAt(c, n);
  VectorSlot& slot = c.vectors[n];
  if ((slot.key & ~(kSlotHostEntry | kSlotCounted)) != (raw | kSlotValid)) [[unlikely]] {
    refreshSlot(c, slot, raw);
  }
  if (slot.entry != nullptr) return callHostEntry(c, *slot.entry);
  pushFrameAndJump(c, raw);
}

__attribute__((noinline)) void pushFrameWordByWord(CpuCore& c, uint16_t flags) {
  push16(c, flags);
  push16(c, c.regs.cs());
  push16(c, c.regs.ip);
}

void deliverThroughVector(CpuCore& c, uint8_t n) {
  pushFrameAndJump(c, vectorAt(c, n));
}

void applyEntryOutcome(CpuCore& c, EntryOutcome outcome) {
  switch (outcome.action) {
    case EntryOutcome::Action::Continue:
      break;
    case EntryOutcome::Action::RaiseInterrupt:
      // Through the frame: a vector that leads to an entry again is taken apart by the
      // next instruction, so chained entries cost instructions and cannot loop unseen.
      deliverThroughVector(c, outcome.vector);
      break;
    case EntryOutcome::Action::Stop:
      c.attentionBits |= attention::HOST_STOP;
      break;
  }
}

__attribute__((noinline)) void afterUnusualEntryCall(CpuCore& c, EntryOutcome outcome) {
  if (outcome.action != EntryOutcome::Action::Continue) applyEntryOutcome(c, outcome);
  if ((c.regs.flags & flag::TF) != 0 || c.stopRequested.load(std::memory_order_relaxed)) {
    c.attentionBits |= attention::RECHECK;
  }
}

uint16_t undefinedOpcode(CpuCore& c, uint16_t) {
  // On the 80186 the return address is the undefined instruction itself.
  return interruptAt(c, c.instrStart, kUndefinedOpcodeVector);
}

void installInterruptOps(OpcodeTable& t) {
  t[0x0F] = opcode0F;
  t[0xCC] = int3;
  t[0xCD] = intN;
  t[0xCE] = into;
  t[0xCF] = iret;
  t[0xF4] = hlt;
}

}  // namespace rts86::host
