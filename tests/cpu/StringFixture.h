#pragma once
// The string instruction tests' fixture: bytes laid in memory and read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {

class StringTest : public CpuFixture {
 protected:
  void fill(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      mem.write8(seg, static_cast<uint16_t>(off + i), bytes[i]);
  }
  std::vector<uint8_t> bytesAt(uint16_t seg, uint16_t off, size_t n) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(mem.read8(seg, static_cast<uint16_t>(off + i)));
    return out;
  }
  // `instruction` (its prefixes and opcode) and a HLT after it, with DF set where `down`,
  // SI = DI = `at`, and AX and CX as given: a repeated instruction ready to run.
  void layRepeated(std::vector<uint8_t> instruction, bool down, uint16_t at, uint16_t ax,
                   uint16_t cx) {
    instruction.push_back(0xF4);
    load(instruction);
    regs.flags = static_cast<uint16_t>(0xF002 | (down ? flag::DF : 0));
    regs.si() = regs.di() = at;
    regs.ax() = ax;
    regs.cx() = cx;
  }
};

}  // namespace rts86::host::test
