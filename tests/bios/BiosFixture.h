#pragma once
// A machine with the module installed and a scripted console, on the fixed clock, for
// calling BIOS interrupts directly and for running the PC's test programs.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "host/Machine.h"
#include "tests/host/support/TestConsole.h"

namespace rts86::host::testing {

// The bytes of programs/NAME.
ProgramFile testProgram(const std::string& fileName);

class BiosFixture : public ::testing::Test {
 protected:
  BiosFixture();

  // Runs INT vector with the registers `setup` gives (from zero, IF clear) and returns
  // the registers after it.
  Registers call(uint8_t vector, const std::function<void(Registers&)>& setup);
  // Runs programs/NAME.com.
  RunOutcome run(const std::string& fileName);

  TextScreen& screen() { return machine.pc().screen(); }
  AddressSpace& memory() { return machine.memory(); }
  // The text of the active page, as the display writes it where there is no terminal.
  std::string screenText() { return ScreenDisplay::textOf(screen()); }

  TestConsole console;
  std::ostringstream diagnostics;
  Machine machine{console, diagnostics};
};

// The diagnostics' lines that contain `text`.
int countLines(const std::string& diagnostics, const std::string& text);

}  // namespace rts86::host::testing
