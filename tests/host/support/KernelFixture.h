#pragma once
// The DOS kernel on a register file and memory, without a CPU: call a function by
// number with the registers set, look at memory and the console.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/dos/Kernel.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/dos/RegisterBytes.h"
#include "machine/AddressSpace.h"
#include "tests/host/support/TestConsole.h"

namespace rts86::host::testing {

constexpr uint16_t kDs = 0x3000;
constexpr uint16_t kBuffer = 0x0200;

class KernelFixture : public ::testing::Test {
 protected:
  KernelFixture() {
    kernel.arena().reset();
    regs.ds() = kDs;
  }

  DosOutcome call(uint8_t function) {
    setHigh(regs.ax(), function);
    return kernel.callFunction(regs);
  }
  void poke(uint16_t offset, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      memory.write8(kDs, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
    }
  }
  std::string peek(uint16_t offset, uint16_t length) const {
    std::string out;
    for (uint16_t i = 0; i < length; ++i) {
      out.push_back(static_cast<char>(memory.read8(kDs, static_cast<uint16_t>(offset + i))));
    }
    return out;
  }
  // A process with its prefix and a block of `paragraphs`.
  uint16_t startProcess(uint16_t paragraphs = 0x100) {
    const ArenaResult block = kernel.arena().allocate(paragraphs, 0x0008);
    (void)kernel.arena().setOwner(block.segment, block.segment);
    layProgramSegmentPrefix(
        memory, block.segment,
        PrefixContents{static_cast<uint16_t>(block.segment + paragraphs), block.segment, 0, ""});
    kernel.beginProcess(block.segment);
    return block.segment;
  }

  AddressSpace memory;
  TestConsole console;
  std::ostringstream diagnostics;
  Kernel kernel{memory, console, diagnostics};
  Registers regs;
};

}  // namespace rts86::host::testing
