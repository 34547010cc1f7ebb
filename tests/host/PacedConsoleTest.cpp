// The pace of the run loop's slices: once a slice's worth of bytes is written to the
// console, or moved by the file functions, the CPU's run ends after that call.

#include <gtest/gtest.h>

#include "host/PacedConsole.h"
#include "tests/host/support/TestConsole.h"

namespace rts86::host::testing {
namespace {

constexpr uint16_t CODE_SEGMENT = 0x100;

class PacedConsoleTest : public ::testing::Test {
 protected:
  PacedConsoleTest() {
    memory.write8(CODE_SEGMENT, 0, 0xEB);  // jmp $
    memory.write8(CODE_SEGMENT, 1, 0xFE);
    cpu.regs().cs() = CODE_SEGMENT;
    cpu.regs().ip = 0;
    paced.beginSlice();
  }

  void write(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) paced.write('x');
  }

  AddressSpace memory;
  Cpu cpu{memory};
  TestConsole console;
  PacedConsole paced{console, cpu};
};

TEST_F(PacedConsoleTest, ASlicesWorthOfOutputEndsTheRun) {
  write(PacedConsole::SLICE_BYTES - 1);
  EXPECT_EQ(cpu.run(10).reason, StopReason::BudgetExhausted);
  write(1);
  const RunResult ended = cpu.run(10);
  EXPECT_EQ(ended.reason, StopReason::StoppedByHost);
  EXPECT_EQ(ended.instructions, 0u);
  EXPECT_EQ(console.output().size(), PacedConsole::SLICE_BYTES);  // all of it passed on
  write(PacedConsole::SLICE_BYTES);                               // asked once a slice
  EXPECT_EQ(cpu.run(10).reason, StopReason::BudgetExhausted);
}

TEST_F(PacedConsoleTest, ANewSliceCountsFromNothing) {
  write(PacedConsole::SLICE_BYTES - 1);
  paced.beginSlice();
  write(PacedConsole::SLICE_BYTES - 1);
  EXPECT_EQ(cpu.run(10).reason, StopReason::BudgetExhausted);
}

// What the kernel charges (a file transfer's bytes) counts with the console's output.
TEST_F(PacedConsoleTest, ChargedWorkCountsWithTheOutput) {
  write(PacedConsole::SLICE_BYTES / 2);
  WorkMeter& meter = paced;
  meter.charge(PacedConsole::SLICE_BYTES / 2);
  EXPECT_EQ(cpu.run(10).reason, StopReason::StoppedByHost);
  paced.beginSlice();
  meter.charge(0xFFFF * 4);  // far over at once: still one request
  EXPECT_EQ(cpu.run(10).reason, StopReason::StoppedByHost);
  EXPECT_EQ(cpu.run(10).reason, StopReason::BudgetExhausted);
}

}  // namespace
}  // namespace rts86::host::testing
