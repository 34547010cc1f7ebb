#pragma once
// One call into the module as a handler sees it: the client's registers, flags,
// return address and memory. It is a view of the CPU's register file, not a copy.
//
// Contract: when an entry of the module is called, the interrupt frame has already
// been taken apart: regs.cs:regs.ip is the client's return address (the instruction
// after its interrupt instruction) and regs.flags the client's flags as they were
// before it. A handler that returns to the client leaves in regs.cs:regs.ip the
// address at which the client continues.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
  // N words popped in a row: word i from SS:SP + 2i, then SP N x 2 higher. Read at once
  // where they wrap neither inside SS nor at 1 MiB; otherwise popped one by one.
  template <size_t N>
  std::array<uint16_t, N> popWords() {
    static_assert(std::endian::native == std::endian::little);
    const uint16_t sp = regs.sp();
    const uint32_t at = AddressSpace::linear(regs.ss(), sp);
    if (sp <= 0x10000 - 2 * N && at + 2 * N <= AddressSpace::kSize) [[likely]] {
      std::array<uint16_t, N> words;
      std::memcpy(words.data(), memory.data() + at, 2 * N);
      regs.sp() = static_cast<uint16_t>(sp + 2 * N);
      return words;
    }
    return popOneByOne<N>();
  }
  template <size_t N>
  __attribute__((noinline)) std::array<uint16_t, N> popOneByOne() {
    std::array<uint16_t, N> words;
    for (uint16_t& word : words) word = pop();
    return words;
  }
  // The word n words above SS:SP, without popping it.
  uint16_t stackWord(uint16_t n) const {
    return memory.read16(regs.ss(), static_cast<uint16_t>(regs.sp() + 2 * n));
  }
};

}  // namespace rts86
