// The system functions on a register file and memory: the programs' clock, the extended
// error, the settings, the country information.

#include <gtest/gtest.h>

#include <string>

#include "host/cpu/Cpu.h"
#include "host/dos/CountryInfo.h"
#include "host/dos/KernelEntries.h"
#include "host/dos/KernelLayout.h"
#include "tests/host/support/KernelFixture.h"

namespace rts86::host::testing {
namespace {

using SystemFunctionsTest = KernelFixture;

LocalTime fixedNoon() {
  return LocalTime{1994, 7, 21, 4, 12, 0, 0, 0};
}
LocalTime anHourLater() {
  return LocalTime{1994, 7, 21, 4, 13, 0, 0, 0};
}

// Setting the date or the time moves the programs' clock by an offset: it goes on from
// what was set as the host's clock goes on.
TEST_F(SystemFunctionsTest, SettingTheDateOrTimeMovesOnlyTheProgramsClock) {
  kernel.setClock(fixedNoon);
  regs.cx() = 2000;
  regs.dx() = 0x021D;  // 29 February: a leap year
  ASSERT_EQ(call(0x2B), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0);
  regs.cx() = makeWord(23, 59);
  regs.dx() = makeWord(30, 0);
  ASSERT_EQ(call(0x2D), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0);

  kernel.setClock(anHourLater);
  ASSERT_EQ(call(0x2A), DosOutcome::resume);
  EXPECT_EQ(regs.cx(), 2000);
  EXPECT_EQ(regs.dx(), 0x0301);  // past midnight: 1 March
  EXPECT_EQ(al(regs), 3);        // a Wednesday
  ASSERT_EQ(call(0x2C), DosOutcome::resume);
  EXPECT_EQ(regs.cx(), makeWord(0, 59));
  EXPECT_EQ(regs.dx(), makeWord(30, 0));
}

TEST_F(SystemFunctionsTest, AnInvalidDateOrTimeIsRefusedAndChangesNothing) {
  kernel.setClock(fixedNoon);
  struct Case {
    uint8_t function;
    uint16_t cx;
    uint16_t dx;
  };
  const Case cases[] = {
      {0x2B, 2001, 0x021D},       {0x2B, 1979, 0x0C1F},        {0x2B, 2100, 0x0101},
      {0x2B, 1990, 0x0D01},       {0x2B, 1990, 0x0100},        {0x2D, makeWord(24, 0), 0},
      {0x2D, makeWord(1, 60), 0}, {0x2D, 0, makeWord(0, 100)},
  };
  for (const Case& c : cases) {
    regs.cx() = c.cx;
    regs.dx() = c.dx;
    ASSERT_EQ(call(c.function), DosOutcome::resume);
    EXPECT_EQ(al(regs), 0xFF) << std::hex << c.cx << " " << c.dx;
  }
  EXPECT_EQ(kernel.system().clockOffsetHundredths, 0);
}

// 59h tells the last failure, and keeps telling it through calls that succeed, and
// through calls that do not report by CF even when the caller left CF set.
TEST_F(SystemFunctionsTest, ExtendedErrorIsTheLastFailingCall) {
  startProcess();
  struct Case {
    uint8_t function;
    uint16_t es;
    uint16_t ax;
    uint16_t bx;
    uint8_t ch;
  };
  const Case cases[] = {
      {0x49, 0x1234, 0x0009, 0x0704, 0x05},  // not a block
      {0x48, 0, 0x0008, 0x0104, 0x05},       // more memory than there is
      {0x5D, 0, 0x0001, 0x0704, 0x01},       // not provided
  };
  for (const Case& c : cases) {
    regs.es() = c.es;
    regs.bx() = 0xFFFF;
    ASSERT_EQ(call(c.function), DosOutcome::resume);
    ASSERT_TRUE(regs.test(flag::CF));
    // A console call with CF still set from the failure, and a version call.
    regs.dx() = 'x';
    ASSERT_EQ(call(0x02), DosOutcome::resume);
    ASSERT_EQ(call(0x30), DosOutcome::resume);
    regs.bx() = 0;
    ASSERT_EQ(call(0x59), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), c.ax) << std::hex << int{c.function};
    EXPECT_EQ(regs.bx(), c.bx) << std::hex << int{c.function};
    EXPECT_EQ(highByte(regs.cx()), c.ch) << std::hex << int{c.function};
  }
}

TEST_F(SystemFunctionsTest, SettingsAreKeptAndReadBack) {
  struct Step {
    uint16_t ax;
    uint16_t bx;
    uint16_t dx;
    uint16_t ax_after;
    uint16_t bx_after;
    uint16_t dx_after;
  };
  const Step steps[] = {
      {0x3300, 0, 0, 0x3300, 0, 0x0000},       // Ctrl-C check off
      {0x3301, 0, 1, 0x3301, 0, 0x0001},       // on
      {0x3302, 0, 0, 0x3302, 0, 0x0001},       // off, was on
      {0x3300, 0, 0xAA55, 0x3300, 0, 0xAA00},  // DH stays
      {0x3305, 0, 0, 0x3305, 0, 0x0003},       // booted from C:
      {0x3306, 0, 0, 0x3306, 0x0005, 0x0000},  // version 5.00
      {0x3307, 0, 0, 0x33FF, 0, 0},            // no such subfunction
      {0x3700, 0, 0, 0x3700, 0, 0x002F},       // switch character '/'
      {0x3701, 0, '-', 0x3700, 0, '-'},
      {0x3700, 0, 0, 0x3700, 0, '-'},
      {0x2E01, 0, 0, 0x2E01, 0, 0},  // verify on
      {0x5400, 0, 0, 0x5401, 0, 0},
      {0x5800, 0, 0, 0x0000, 0, 0},            // first fit
      {0x5801, 0x0002, 0, 0x5801, 0x0002, 0},  // last fit
      {0x5800, 0, 0, 0x0002, 0, 0},
      {0x5801, 0x0003, 0, 0x0001, 0x0003, 0},  // no such strategy: error 1
      {0x5800, 0, 0, 0x0002, 0, 0},
  };
  for (const Step& s : steps) {
    regs.ax() = s.ax;
    regs.bx() = s.bx;
    regs.dx() = s.dx;
    ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), s.ax_after) << std::hex << s.ax;
    EXPECT_EQ(regs.bx(), s.bx_after) << std::hex << s.ax;
    EXPECT_EQ(regs.dx(), s.dx_after) << std::hex << s.ax;
  }
}

// With the Ctrl-C check on (BREAK ON), a waiting Ctrl-C breaks into any call, not only
// the console's; off, a call that is not the console's leaves it waiting.
TEST_F(SystemFunctionsTest, TheCtrlCCheckReachesEveryCall) {
  console.press("\x03");
  ASSERT_EQ(call(0x30), DosOutcome::resume);
  EXPECT_EQ(console.keysLeft(), 1u);
  regs.ax() = 0x3301;
  regs.dx() = 1;
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_EQ(call(0x30), DosOutcome::ctrlBreak);
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_EQ(console.output(), "^C\r\n");
}

// The strategy decides which free block 48h takes: with a small hole low and a large
// block high, first fit takes the hole's start, best fit the hole, last fit the top.
TEST_F(SystemFunctionsTest, TheAllocationStrategyChoosesTheBlock) {
  startProcess(0x100);
  regs.bx() = 0x20;
  ASSERT_EQ(call(0x48), DosOutcome::resume);
  const uint16_t hole = regs.ax();
  regs.bx() = 0x10;
  ASSERT_EQ(call(0x48), DosOutcome::resume);  // keeps the hole apart from the free rest
  regs.es() = hole;
  ASSERT_EQ(call(0x49), DosOutcome::resume);

  struct Case {
    uint16_t strategy;
    uint16_t segment;
  };
  const Case cases[] = {
      {0, hole},
      {1, hole},
      {2, static_cast<uint16_t>(kernel_layout::MEMORY_TOP - 0x08)},
  };
  for (const Case& c : cases) {
    regs.ax() = 0x5801;
    regs.bx() = c.strategy;
    ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
    regs.bx() = 0x08;
    ASSERT_EQ(call(0x48), DosOutcome::resume);
    EXPECT_FALSE(regs.test(flag::CF));
    EXPECT_EQ(regs.ax(), c.segment) << c.strategy;
    regs.es() = regs.ax();
    ASSERT_EQ(call(0x49), DosOutcome::resume);
  }
}

// --- Country information ------------------------------------------------------------

TEST_F(SystemFunctionsTest, CountryInformationIsTheUnitedStates) {
  regs.ax() = 0x3800;
  regs.dx() = kBuffer;
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(regs.bx(), 1);
  const std::string info = peek(kBuffer, 0x18);
  EXPECT_EQ(info.substr(0, 0x12), std::string("\0\0$\0\0\0\0,\0.\0-\0:\0\0\x02\0", 0x12));
  EXPECT_EQ(memory.read16(kDs, kBuffer + 0x14), kernel_layout::KERNEL_SEGMENT);
  EXPECT_EQ(info.substr(0x16, 2), std::string(",\0", 2));

  regs.ax() = 0x3807;  // another country
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 2);

  regs.ax() = 0x6601;
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_EQ(regs.bx(), 437);
  EXPECT_EQ(regs.dx(), 437);
}

// The tables programs reach by far pointers: 65h's upper-case table, and the case map
// routine of 38h, run on the CPU.
TEST_F(SystemFunctionsTest, TheCapitalsOfCodePage437) {
  Cpu cpu(memory);
  installKernel(kernel, cpu);
  regs.ax() = 0x6502;
  regs.bx() = 0xFFFF;
  regs.dx() = 0xFFFF;
  regs.cx() = 5;
  regs.es() = kDs;
  regs.di() = kBuffer;
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  ASSERT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(memory.read8(kDs, kBuffer), 2);
  const uint16_t tableOffset = memory.read16(kDs, kBuffer + 1);
  const uint16_t tableSegment = memory.read16(kDs, kBuffer + 3);
  EXPECT_EQ(memory.read16(tableSegment, tableOffset), 0x80);

  regs.ax() = 0x3800;
  regs.dx() = kBuffer;
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  const uint16_t mapOffset = memory.read16(kDs, kBuffer + 0x12);
  const uint16_t mapSegment = memory.read16(kDs, kBuffer + 0x14);

  struct Case {
    uint8_t small;
    uint8_t capital;
  };
  const Case cases[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0xA4, 0xA5},
                        {0x85, 'A'},  {0xE1, 0xE1}, {'a', 'a'}};
  for (const Case& c : cases) {
    // call far [map]; hlt  at 3000:0000, with a stack below it.
    const uint8_t code[] = {
        0x9A, lowByte(mapOffset), highByte(mapOffset), lowByte(mapSegment), highByte(mapSegment),
        0xF4};
    for (uint16_t i = 0; i < sizeof code; ++i) memory.write8(0x3000, i, code[i]);
    cpu.regs().cs() = 0x3000;
    cpu.regs().ip = 0;
    cpu.regs().ss() = 0x3000;
    cpu.regs().sp() = 0x0800;
    cpu.regs().ax() = c.small;
    const RunResult result = cpu.run(100);
    EXPECT_EQ(result.reason, StopReason::Halted);
    EXPECT_EQ(lowByte(cpu.regs().ax()), c.capital) << std::hex << int{c.small};
    if (c.small >= 0x80) {
      EXPECT_EQ(memory.read8(tableSegment, static_cast<uint16_t>(tableOffset + 2 + c.small - 0x80)),
                c.capital);
    }
  }

  poke(kBuffer, std::string("a\x87z\x94!\0", 6));
  regs.ax() = 0x6522;
  regs.dx() = kBuffer;
  ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_EQ(peek(kBuffer, 6), std::string("A\x80Z\x99!\0", 6));
}

}  // namespace
}  // namespace rts86::host::testing
