#pragma once
// One call into the module as a handler sees it: the client's registers, flags,
// return address and memory. It is a view of the CPU's register file, not a copy.
//
// Contract: when an entry of the module is called, the interrupt frame has already
// been taken apart: regs.cs:regs.ip is the client's return address (the instruction
// after its interrupt instruction) and regs.flags the client's flags as they were
// before it. A handler that returns to the client leaves in regs.cs:regs.ip the
// address at which the client continues.

#include <cstdint>

#include "machine/AddressSpace.h"
#include "machine/Registers.h"

namespace rts86 {

struct CallerContext {
  Registers& regs;
  AddressSpace& memory;

  uint16_t& returnIp() { return regs.ip; }
  uint16_t& returnCs() { return regs.cs(); }

  // Push subtracts 2 from SP, then writes at SS:SP; pop reads at SS:SP, then adds 2.
  void push(uint16_t value) {
    regs.sp() = static_cast<uint16_t>(regs.sp() - 2);
    memory.write16(regs.ss(), regs.sp(), value);
  }
  uint16_t pop() {
    const uint16_t value = memory.read16(regs.ss(), regs.sp());
    regs.sp() = static_cast<uint16_t>(regs.sp() + 2);
    return value;
  }
  // The word n words above SS:SP, without popping it.
  uint16_t stackWord(uint16_t n) const {
    return memory.read16(regs.ss(), static_cast<uint16_t>(regs.sp() + 2 * n));
  }
};

}  // namespace rts86
