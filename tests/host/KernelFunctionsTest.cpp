// The DOS kernel's memory, process, vector and system functions on a register file and memory,
// without a CPU.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/support/KernelFixture.h"

namespace rts86::host::testing {
namespace {

using KernelFunctionsTest = KernelFixture;

// --- Memory -------------------------------------------------------------------------

TEST_F(KernelFunctionsTest, MemoryBlocksBelongToTheRunningProgram) {
  const uint16_t psp = startProcess(0x100);
  regs.bx() = 0x40;
  EXPECT_EQ(call(0x48), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));
  const uint16_t block = regs.ax();
  EXPECT_EQ(block, psp + 0x101);
  EXPECT_EQ(memory.read16(block - 1, 1), psp);

  regs.es() = block;
  regs.bx() = 0x80;
  EXPECT_EQ(call(0x4A), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));

  regs.es() = block;
  EXPECT_EQ(call(0x49), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(memory.read16(block - 1, 1), 0);
}

TEST_F(KernelFunctionsTest, MemoryFailuresSetCarryWithTheErrorAndTheRoomThereIs) {
  const uint16_t psp = startProcess(0x100);
  const uint16_t free = kernel.arena().largestFree();
  regs.bx() = 0xFFFF;
  EXPECT_EQ(call(0x48), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 8);
  EXPECT_EQ(regs.bx(), free);

  regs.es() = psp;
  regs.bx() = 0xFFFF;
  EXPECT_EQ(call(0x4A), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 8);
  EXPECT_EQ(regs.bx(), 0x100 + 1 + free);

  regs.es() = psp + 1;
  EXPECT_EQ(call(0x49), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 9);
}

// --- Processes ----------------------------------------------------------------------

TEST_F(KernelFunctionsTest, TerminationFreesTheProgramAndRestoresItsVectors) {
  memory.write16(0, 0x23 * 4, 0x1111);
  memory.write16(0, 0x23 * 4 + 2, 0x2222);
  const uint16_t psp = startProcess(0x100);
  regs.bx() = 0x10;
  ASSERT_EQ(call(0x48), DosOutcome::resume);
  // The program takes Ctrl-C over.
  regs.ax() = 0x0023;
  regs.ds() = 0x4444;
  regs.dx() = 0x3333;
  ASSERT_EQ(call(0x25), DosOutcome::resume);

  regs.ax() = 0x0007;
  EXPECT_EQ(call(0x4C), DosOutcome::ended);
  ASSERT_TRUE(kernel.programEnd().has_value());
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::exit);
  EXPECT_EQ(kernel.programEnd()->code, 7);
  EXPECT_EQ(memory.read16(0, 0x23 * 4), 0x1111);
  EXPECT_EQ(memory.read16(0, 0x23 * 4 + 2), 0x2222);
  const auto chain = kernel.arena().blocks();
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(chain->size(), 1u);
  (void)psp;
}

TEST_F(KernelFunctionsTest, FunctionZeroEndsTheProgramLikeInterrupt20h) {
  startProcess();
  regs.ax() = 0x0033;
  EXPECT_EQ(call(0x00), DosOutcome::ended);
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::exit);
  EXPECT_EQ(kernel.programEnd()->code, 0);
}

TEST_F(KernelFunctionsTest, ReturnCodeTellsHowTheLastProgramEndedOnce) {
  struct Case {
    EndCause cause;
    uint8_t code;
    uint16_t expected;
  };
  const Case cases[] = {
      {EndCause::exit, 0x2A, 0x002A},
      {EndCause::ctrlBreak, 0, 0x0100},
      {EndCause::divideOverflow, 0, 0x0100},
  };
  for (const Case& c : cases) {
    startProcess();
    kernel.endProcess(c.cause, c.code);
    EXPECT_EQ(call(0x4D), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), c.expected);
    EXPECT_EQ(call(0x4D), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), 0);
  }
}

TEST_F(KernelFunctionsTest, KeepingResidentShrinksTheBlockAndKeepsIt) {
  const uint16_t psp = startProcess(0x400);
  kernel.keepResident(psp, 0x2B0);
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::keptResident);
  EXPECT_EQ(memory.read16(psp - 1, 1), psp);
  EXPECT_EQ(memory.read16(psp - 1, 3), 0x2B0);
  EXPECT_EQ(call(0x4D), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 0x0300);
}

// --- Vectors, drive, clock, version -------------------------------------------------

TEST_F(KernelFunctionsTest, VectorsAreSetAndReadInTheVectorTable) {
  regs.ax() = 0x0060;
  regs.ds() = 0x1234;
  regs.dx() = 0x5678;
  ASSERT_EQ(call(0x25), DosOutcome::resume);
  EXPECT_EQ(memory.read16(0, 0x180), 0x5678);
  EXPECT_EQ(memory.read16(0, 0x182), 0x1234);
  regs.ax() = 0x0060;
  ASSERT_EQ(call(0x35), DosOutcome::resume);
  EXPECT_EQ(regs.es(), 0x1234);
  EXPECT_EQ(regs.bx(), 0x5678);
}

TEST_F(KernelFunctionsTest, DateTimeVersionAndDrive) {
  kernel.setClock([] { return LocalTime{1994, 7, 21, 4, 13, 45, 30, 12}; });
  ASSERT_EQ(call(0x2A), DosOutcome::resume);
  EXPECT_EQ(regs.cx(), 1994);
  EXPECT_EQ(regs.dx(), 0x0715);
  EXPECT_EQ(al(regs), 4);
  ASSERT_EQ(call(0x2C), DosOutcome::resume);
  EXPECT_EQ(regs.cx(), 0x0D2D);
  EXPECT_EQ(regs.dx(), 0x1E0C);
  ASSERT_EQ(call(0x30), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 0x0005);
  ASSERT_EQ(call(0x19), DosOutcome::resume);
  EXPECT_EQ(al(regs), 2);
}

// A function that is not provided fails as DOS fails a call, so that no program takes
// it for done (a network redirection, say): CF set with error 1, and for the FCB functions,
// which answer in AL, AL = FFh.
TEST_F(KernelFunctionsTest, AFunctionNotProvidedFailsAndIsReportedOnce) {
  struct Case {
    uint16_t ax;
    uint16_t answer;
  };
  const Case cases[] = {{0x5F42, 0x0001}, {0x5F42, 0x0001}, {0x5D00, 0x0001}};
  for (const Case& c : cases) {
    regs.ax() = c.ax;
    regs.set(flag::CF, false);
    EXPECT_EQ(kernel.callFunction(regs), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), c.answer) << std::hex << c.ax;
    EXPECT_TRUE(regs.test(flag::CF)) << std::hex << c.ax;
  }
  EXPECT_EQ(diagnostics.str(),
            "rts86: DOS function 5Fh is not provided\n"
            "rts86: DOS function 5Dh is not provided\n");
}

// 0Dh has nothing to write back, every write having reached its file: it answers nothing.
TEST_F(KernelFunctionsTest, DiskResetChangesNothing) {
  regs.ax() = 0x0D42;
  regs.set(flag::CF, false);
  const Registers before = regs;
  EXPECT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), before.ax());
  EXPECT_EQ(regs.flags, before.flags);
  EXPECT_EQ(diagnostics.str(), "");
}

// The program's output so far shows before the report, as it was written before it.
TEST_F(KernelFunctionsTest, TheReportOfAFunctionNotProvidedComesAfterTheOutputBeforeIt) {
  const int before = console.flushes();
  regs.ax() = 0x5F00;
  (void)kernel.callFunction(regs);
  EXPECT_EQ(console.flushes(), before + 1);
  regs.ax() = 0x5F00;
  (void)kernel.callFunction(regs);
  EXPECT_EQ(console.flushes(), before + 1) << "reported once, flushed once";
}

}  // namespace
}  // namespace rts86::host::testing
