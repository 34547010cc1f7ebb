#pragma once
// The module installed with a small client program laid in memory: MAIN (outermost)
// calls SUB, which calls LEAF, each with a LineTable in the client's code segment and a
// ClientFrame on its stack. Tests stop the program with statements and service calls
// and compare the console bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/DebugState.h"
#include "debugger/DebuggerLayout.h"
#include "resident/ServiceId.h"
#include "tests/debugger/TableBuilder.h"
#include "tests/support/ModuleFixture.h"

namespace rts86::testing {

class DebuggerFixture : public ModuleFixture {
 protected:
  static constexpr uint16_t kTables = 0x0400;
  static constexpr uint16_t kMainFrame = 0x7F00;
  static constexpr uint16_t kSubFrame = 0x7E00;
  static constexpr uint16_t kLeafFrame = 0x7D00;
  // Return offsets of the calls: MAIN calls SUB at line 3, SUB calls LEAF at line 12.
  static constexpr uint16_t kMainCallsSub = 0x0125;
  static constexpr uint16_t kSubCallsLeaf = 0x0235;

  DebuggerFixture();

  DebugState state() const { return DebugState{resident}; }
  int16_t countdown() const { return state().countdown(); }
  void setCountdown(int16_t c) { state().setCountdown(c); }
  uint16_t modeFlags() const { return resident.code16(layout::debug_state::MODE_FLAGS); }

  // INT 61h before the statement at cs:ip of the procedure `record` with frame `frame`.
  Leave statementAt(uint16_t record, uint16_t frame, uint16_t ip, uint16_t cs = kClientCs);
  // INT 60h with AL = service, from the same kind of place.
  Leave serviceAt(uint8_t service, uint16_t record, uint16_t frame, uint16_t ip,
                  uint16_t cs = kClientCs);
  // A stop in LEAF at line 21 (return offset 0x0312), keys typed beforehand.
  Leave stopInLeaf(const std::string& keys);

  // The location line as the stop prints it.
  static std::string location(const std::string& name, const std::string& column10to15);

  // Every byte of the address space, to show that a session changed nothing outside the
  // resident image.
  std::vector<uint8_t> snapshot() const;
  void expectOnlyImageChanged(const std::vector<uint8_t>& before) const;

  TableBuilder tables{memory, kClientCs, kTables};
  uint16_t mainRecord = 0;
  uint16_t subRecord = 0;
  uint16_t leafRecord = 0;
};

}  // namespace rts86::testing
