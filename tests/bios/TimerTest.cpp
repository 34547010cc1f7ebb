// The timer chip and the interrupt controller on the fixed clock.

#include <gtest/gtest.h>

#include "host/bios/PcTimer.h"
#include "host/cpu/Cpu.h"

namespace rts86::host {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  // Runs `n` NOPs, so that the fixed clock moves on by n microseconds.
  void runFor(uint64_t n) {
    for (uint32_t i = 0; i < 0x10000; ++i) memory.write8(0x1000, uint16_t(i), 0x90);
    cpu.regs().cs() = 0x1000;
    cpu.regs().ip = 0;
    cpu.run(n);
  }
  uint16_t latched() {
    timer.writeControl(0x00);
    const uint8_t low = timer.readCounter(0);
    return uint16_t(low | timer.readCounter(0) << 8);
  }
  AddressSpace memory;
  Cpu cpu{memory};
  PcClock clock{ClockKind::fixed, cpu};
  PcTimer timer{clock};
};

TEST_F(TimerTest, TicksComeEvery65536CountsAndWaitForTheirEndOfInterrupt) {
  runFor(54000);  // 64440 counts: not yet a tick
  timer.catchUp();
  EXPECT_EQ(timer.pendingTicks(), 0u);
  runFor(2000);
  timer.catchUp();
  EXPECT_EQ(timer.pendingTicks(), 1u);
  EXPECT_TRUE(timer.canInterrupt());
  timer.deliver();
  runFor(60000);
  timer.catchUp();
  EXPECT_FALSE(timer.canInterrupt());  // the first is still in service
  timer.writePicCommand(0x20);         // EOI
  EXPECT_TRUE(timer.canInterrupt());
  timer.writePicMask(0x01);
  EXPECT_FALSE(timer.canInterrupt());
}

TEST_F(TimerTest, ALatchedCountIsReadLowThenHighAndCountsDown) {
  const uint16_t first = latched();
  runFor(100);
  const uint16_t second = latched();
  // Mode 3 counts by two: 100 us are about 239 counts down (a poll counts a little).
  EXPECT_LT(second, first);
  EXPECT_NEAR(double(first - second), 239.0, 15.0);
}

TEST_F(TimerTest, ANewDivisorChangesTheTickRate) {
  timer.writeControl(0x36);
  timer.writeCounter(0, 0x00);
  timer.writeCounter(0, 0x10);  // 1000h: 16 times the rate
  EXPECT_EQ(timer.divisor(), 0x1000u);
  runFor(54925);
  timer.catchUp();
  EXPECT_GE(timer.pendingTicks(), 15u);
  EXPECT_LE(timer.pendingTicks(), 16u);
}

TEST_F(TimerTest, ThePicsInitialisationWordsAreNotTakenForAMask) {
  timer.writePicMask(0xFE);
  timer.writePicCommand(0x11);  // ICW1: cascade, ICW4 follows
  timer.writePicMask(0x08);     // ICW2
  timer.writePicMask(0x04);     // ICW3
  timer.writePicMask(0x01);     // ICW4
  EXPECT_EQ(timer.readPicMask(), 0x00);
  timer.writePicMask(0xFD);
  EXPECT_EQ(timer.readPicMask(), 0xFD);
}

}  // namespace
}  // namespace rts86::host
