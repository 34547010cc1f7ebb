// Run control: HLT, the instruction budget, requestStop(), counting, reporting.

#include <cstdint>
#include <thread>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

class RunControlTest : public CpuFixture {};

TEST_F(RunControlTest, HaltReportsTheHltInstruction) {
  load({0x90, 0xF4, 0x90});
  const RunResult r = step(10);
  EXPECT_EQ(r.reason, StopReason::Halted);
  EXPECT_EQ(r.cs, kCodeSeg);
  EXPECT_EQ(r.ip, kCodeStart + 1);
  EXPECT_EQ(regs.ip, kCodeStart + 2);  // the processor stands after HLT
  EXPECT_EQ(r.instructions, 2u);
  EXPECT_STREQ(stopReasonName(r.reason), "halted");
}

TEST_F(RunControlTest, BudgetStopsAtTheNextInstruction) {
  load({0xEB, 0xFE});  // jmp $
  const RunResult r = step(1000);
  EXPECT_EQ(r.reason, StopReason::BudgetExhausted);
  EXPECT_EQ(r.instructions, 1000u);
  EXPECT_EQ(r.ip, kCodeStart);
  EXPECT_EQ(step(0).instructions, 0u);
  EXPECT_EQ(cpu.instructionCount(), 1000u);
  step(5);
  EXPECT_EQ(cpu.instructionCount(), 1005u);
}

TEST_F(RunControlTest, LongBudgetsRunAcrossChunks) {
  load({0xE2, 0xFE, 0xF4});  // loop $; hlt
  regs.cx() = 0;             // 65536 iterations
  const RunResult r = runToHalt(1u << 20);
  EXPECT_EQ(r.instructions, 65537u);
}

TEST_F(RunControlTest, RepeatedInstructionCountsOnce) {
  load({0xF3, 0xAA, 0xF4});
  regs.cx() = 500;
  EXPECT_EQ(runToHalt().instructions, 2u);
}

TEST_F(RunControlTest, StopRequestedBeforeRunEndsItAtOnce) {
  load({0x90, 0xF4});
  cpu.requestStop();
  const RunResult r = step(10);
  EXPECT_EQ(r.reason, StopReason::StoppedByHost);
  EXPECT_EQ(r.instructions, 0u);
  EXPECT_EQ(runToHalt().instructions, 2u);
}

TEST_F(RunControlTest, StopRequestedFromAnotherThreadEndsARunningLoop) {
  load({0xEB, 0xFE});  // jmp $
  std::thread stopper([this] { cpu.requestStop(); });
  const RunResult r = step(UINT64_MAX);  // ends only when the request is seen
  stopper.join();
  EXPECT_EQ(r.reason, StopReason::StoppedByHost);
  EXPECT_EQ(r.ip, kCodeStart);
}

TEST_F(RunControlTest, DescribesLocationWithBytes) {
  load({0xCD, 0x21, 0xF4, 0x0F, 0x0B});
  EXPECT_EQ(cpu.describeLocation(kCodeSeg, kCodeStart, 5), "1000:0100  CD 21 F4 0F 0B");
  EXPECT_STREQ(stopReasonName(StopReason::BudgetExhausted), "instruction limit");
}

TEST_F(RunControlTest, RunsAProgram) {
  loadProgram("sieve");
  regs.ds() = regs.es() = kCodeSeg;
  runToHalt(1u << 22);
  EXPECT_EQ(regs.ax(), 303);  // primes below 2000
  EXPECT_EQ(regs.dx(), 1999);
}

}  // namespace
}  // namespace rts86::host::test
