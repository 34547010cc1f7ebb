#pragma once
// A whole machine with the module installed, as the rts86 command sets it up, and the
// test programs assembled by the build, run on it with a scripted console.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "host/Machine.h"
#include "resident/ResidentLayout.h"
#include "tests/host/support/TestConsole.h"

namespace rts86::host::testing {

// The bytes of an assembled test program ("exitcode.com").
ProgramFile testProgram(const std::string& fileName);

class MachineFixture : public ::testing::Test {
 protected:
  MachineFixture();

  RunOutcome run(const std::string& fileName, const std::vector<std::string>& args = {}) {
    return machine.run(testProgram(fileName), args);
  }
  RunOutcome runBytes(const std::string& name, std::vector<uint8_t> bytes) {
    return machine.run(ProgramFile{name, std::move(bytes)}, {});
  }

  // The copy of the module that holds the vectors.
  const Resident& resident() const { return machine.residents().back().resident; }
  uint16_t countdown() const { return resident().code16(layout::debug_state::COUNTDOWN); }
  void setCountdown(uint16_t value) const {
    resident().setCode16(layout::debug_state::COUNTDOWN, value);
  }
  // The arena's blocks as (owner, paragraphs) after the resident's block.
  std::vector<MemoryBlock> blocksAfterResident();

  TestConsole console;
  std::ostringstream diagnostics;
  Machine machine{console, diagnostics};
};

}  // namespace rts86::host::testing
