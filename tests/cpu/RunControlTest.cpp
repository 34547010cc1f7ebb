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

TEST_F(RunControlTest, EachRepetitionCountsAsAnInstruction) {
  load({0xF3, 0xAA, 0xF4});  // rep stosb: filled in bulk, counted one by one
  regs.cx() = 500;
  EXPECT_EQ(runToHalt().instructions, 501u);
  load({0xF3, 0xA6, 0xF4});  // repe cmpsb, equal all along
  regs.cx() = 300;
  EXPECT_EQ(runToHalt().instructions, 301u);
}

TEST_F(RunControlTest, BudgetEndsBetweenRepetitionsAtTheFirstPrefix) {
  load({0x26, 0xF3, 0xA4, 0xF4});  // es: rep movsb
  regs.cx() = 100;
  const RunResult r = step(30);
  EXPECT_EQ(r.reason, StopReason::BudgetExhausted);
  EXPECT_EQ(r.instructions, 30u);
  EXPECT_EQ(r.ip, kCodeStart);
  EXPECT_EQ(regs.cx(), 70);
  EXPECT_EQ(regs.si(), 30);
  EXPECT_EQ(regs.di(), 30);
}

// A repeated instruction cut into bursts by the budget ends as one run uncut.
struct BurstCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t cx;
  bool down;
};

class RepeatedInBurstsTest : public CpuFixture, public ::testing::WithParamInterface<BurstCase> {};

std::vector<uint8_t> memoryImage(const AddressSpace& m) {
  return {m.data(), m.data() + AddressSpace::kSize};
}

void setUpBurst(AddressSpace& m, Registers& r, const BurstCase& k) {
  for (uint32_t i = 0; i < 0x200; ++i) {
    m.write8(kDataSeg, static_cast<uint16_t>(0x100 + i),
             static_cast<uint8_t>(i * 7 < 0x180 ? i : i + 1));
    m.write8(kExtraSeg, static_cast<uint16_t>(0x100 + i), static_cast<uint8_t>(i));
  }
  r.cx() = k.cx;
  r.si() = k.down ? 0x2F0 : 0x100;
  r.di() = k.down ? 0x2F0 : 0x100;
  r.ax() = 0x0150;
  if (k.down) r.flags |= flag::DF;
}

TEST_P(RepeatedInBurstsTest, ResumesExactly) {
  const BurstCase& k = GetParam();
  std::vector<uint8_t> code = k.code;
  code.push_back(0xF4);
  AddressSpace wholeMem;
  Cpu whole{wholeMem};
  whole.regs() = regs;
  for (size_t i = 0; i < code.size(); ++i)
    wholeMem.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), code[i]);
  setUpBurst(wholeMem, whole.regs(), k);
  load(code);
  setUpBurst(mem, regs, k);

  const RunResult once = whole.run(100000);
  uint64_t counted = 0;
  RunResult part;
  do {
    part = step(7);
    counted += part.instructions;
    if (part.reason == StopReason::BudgetExhausted) {  // at the instruction or after it
      EXPECT_TRUE(part.ip == kCodeStart || part.ip == kCodeStart + k.code.size()) << part.ip;
    }
  } while (part.reason == StopReason::BudgetExhausted);
  EXPECT_EQ(part.reason, StopReason::Halted);
  EXPECT_EQ(counted, once.instructions);
  EXPECT_EQ(regs.word, whole.regs().word);
  EXPECT_EQ(regs.flags, whole.regs().flags);
  EXPECT_TRUE(memoryImage(mem) == memoryImage(wholeMem));
}

const BurstCase kBurstCases[] = {
    {"RepMovsb", {0xF3, 0xA4}, 0x100, false},
    {"RepMovswDown", {0xF3, 0xA5}, 0x80, true},
    {"EsRepMovsw", {0x26, 0xF3, 0xA5}, 0x80, false},
    {"RepStosw", {0xF3, 0xAB}, 0x90, false},
    {"RepeCmpsbToDifference", {0xF3, 0xA6}, 0x1F0, false},
    {"RepneScasbToMatch", {0xF2, 0xAE}, 0x1F0, false},
    {"RepLodsw", {0xF3, 0xAD}, 0x33, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedInBurstsTest, ::testing::ValuesIn(kBurstCases), CaseName());

TEST_F(RunControlTest, ChainOfRedundantPrefixesCountsEachPrefix) {
  // A code segment full of REP prefixes: each instruction is a chain thousands long.
  for (uint32_t off = 0; off < 0x10000; ++off)
    mem.write8(kCodeSeg, static_cast<uint16_t>(off), 0xF3);
  constexpr uint64_t kBudget = 200000;
  const RunResult r = step(kBudget);
  EXPECT_EQ(r.reason, StopReason::BudgetExhausted);
  EXPECT_GE(r.instructions, kBudget);
  EXPECT_LE(r.instructions, kBudget + 0x10000);
}

TEST_F(RunControlTest, PrefixesOfDifferentKindsCountOnce) {
  load({0x26, 0xF3, 0xF0, 0xA4, 0x26, 0x26, 0xA4, 0xF4});  // es: rep lock movsb; es: es: movsb
  regs.cx() = 1;
  EXPECT_EQ(runToHalt().instructions, 1u + 2u + 1u);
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
