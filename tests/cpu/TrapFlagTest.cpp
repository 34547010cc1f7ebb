// The trap flag: interrupt 1 after each instruction while TF is set.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

constexpr uint16_t kLogCount = 0x0104;
constexpr uint16_t kLog = 0x0106;
constexpr uint16_t kExpected = 0x0146;

class TrapFlagTest : public CpuFixture {
 protected:
  std::vector<uint16_t> words(uint16_t countAt, uint16_t listAt) const {
    std::vector<uint16_t> out;
    const uint16_t n = mem.read16(kCodeSeg, countAt);
    for (uint16_t i = 0; i < n && i < 32; ++i) {
      out.push_back(mem.read16(kCodeSeg, static_cast<uint16_t>(listAt + 2 * i)));
    }
    return out;
  }
  void expectLoggedTraps() const {
    EXPECT_EQ(words(kLogCount, kLog), words(kExpected, kExpected + 2));
  }
};

TEST_F(TrapFlagTest, PopfSegmentLoadsIntAndClearing) {
  loadProgram("trap_popf");
  runToHalt();
  expectLoggedTraps();
  EXPECT_EQ(regs.cx(), 1);  // the INT handler ran
  EXPECT_FALSE(regs.test(flag::TF));
}

TEST_F(TrapFlagTest, RepeatedStringInstructionTrapsPerIterationAndKeepsPrefixes) {
  loadProgram("trap_rep");
  runToHalt();
  expectLoggedTraps();
  EXPECT_EQ(regs.cx(), 0);
  const uint16_t target = static_cast<uint16_t>(regs.di() - 3);
  EXPECT_EQ(mem.read8(kCodeSeg, target), 'X');
  EXPECT_EQ(mem.read8(kCodeSeg, target + 1), 'Y');
  EXPECT_EQ(mem.read8(kCodeSeg, target + 2), 'Z');
}

TEST_F(TrapFlagTest, TrapFramePointsAtNextInstructionWithTfSet) {
  load({0x90, 0x90});
  haltOn(1);
  regs.flags = 0xF002 | flag::TF | flag::IF;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 1));
  EXPECT_EQ(stackWord(0), kCodeStart + 1);
  EXPECT_EQ(stackWord(2), 0xF002 | flag::TF | flag::IF);
  EXPECT_FALSE(regs.test(flag::TF));
  EXPECT_FALSE(regs.test(flag::IF));
}

TEST_F(TrapFlagTest, DivideErrorThenTrapAtItsHandler) {
  load({0xF6, 0xF3});  // div bl with BL = 0
  setHandler(0, {0xCF});
  haltOn(1);
  regs.flags = 0xF002 | flag::TF;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 1));
  EXPECT_EQ(stackWord(0), 0);  // the divide error handler's first instruction
  EXPECT_EQ(stackWord(1), kHandlerSeg);
}

// A segment register load (MOV or POP) holds the single step off for one instruction, so
// that SS and SP change together; the trap comes after the instruction that follows it,
// and after a second load in a row only after the one after that. Storing a segment
// register holds nothing off. Each case runs with TF set from its first instruction.
struct SegmentTrapCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t trapIp;  // the return address of the first trap, from kCodeStart
};
class SegmentTrapTest : public CpuFixture, public ::testing::WithParamInterface<SegmentTrapCase> {};

TEST_P(SegmentTrapTest, TrapComesAfterTheNextInstruction) {
  const SegmentTrapCase& k = GetParam();
  load(k.code);
  haltOn(1);
  regs.ax() = kStackSeg;
  regs.sp() = kStackTop - 4;
  mem.write16(kStackSeg, kStackTop - 4, kStackSeg);  // what the POPs load
  mem.write16(kStackSeg, kStackTop - 2, kStackSeg);
  regs.flags = 0xF002 | flag::TF;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 1));
  EXPECT_EQ(stackWord(0), kCodeStart + k.trapIp);
  EXPECT_EQ(stackWord(1), kCodeSeg);
  EXPECT_EQ(stackWord(2), 0xF002 | flag::TF);
}

const SegmentTrapCase kSegmentTraps[] = {
    {"PopSs", {0x17, 0x90, 0x90}, 2},
    {"PopDs", {0x1F, 0x90, 0x90}, 2},
    {"PopEs", {0x07, 0x90, 0x90}, 2},
    {"MovSs", {0x8E, 0xD0, 0x90, 0x90}, 3},
    {"MovDsFromMemory", {0x8E, 0x1E, 0x00, 0x00, 0x90, 0x90}, 5},
    {"PopSsThenPopDs", {0x17, 0x1F, 0x90, 0x90}, 3},
    {"PushSs", {0x16, 0x90}, 1},
    {"MovFromSs", {0x8C, 0xD0, 0x90}, 2},
    {"MovFromSsToMemory", {0x8C, 0x16, 0x00, 0x00, 0x90}, 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, SegmentTrapTest, ::testing::ValuesIn(kSegmentTraps), CaseName());

// Transfers run one at a time while TF is set (interpreted, not decoded): each goes to
// its target, offset 0 included, and the trap after it returns there. The stack holds
// 0000h, 6000h and FLAGS with TF for the returns.
struct TracedTransferCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t cs;  // the target's; its offset is 0
  uint16_t sp;  // after the transfer, from the stack's start
};
class TracedTransferTest : public CpuFixture,
                           public ::testing::WithParamInterface<TracedTransferCase> {};

TEST_P(TracedTransferTest, TrapReturnsToTheTarget) {
  const TracedTransferCase& k = GetParam();
  load(k.code);
  haltOn(1);
  constexpr uint16_t kStart = kStackTop - 6;
  regs.sp() = kStart;
  mem.write16(kStackSeg, kStart, 0x0000);
  mem.write16(kStackSeg, kStart + 2, 0x6000);
  mem.write16(kStackSeg, kStart + 4, 0xF002 | flag::TF);
  regs.flags = 0xF002 | flag::TF;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 1));
  EXPECT_EQ(stackWord(0), 0x0000);
  EXPECT_EQ(stackWord(1), k.cs);
  EXPECT_EQ(regs.sp(), kStart + k.sp - 6);
}

const TracedTransferCase kTracedTransfers[] = {
    {"Iret", {0xCF}, 0x6000, 6},
    {"FarReturn", {0xCB}, 0x6000, 4},
    {"NearReturn", {0xC3}, kCodeSeg, 2},
    {"NearReturnReleasing", {0xC2, 0x02, 0x00}, kCodeSeg, 4},
    {"FarJump", {0xEA, 0x00, 0x00, 0x00, 0x60}, 0x6000, 0},
    {"NearJump", {0xE9, 0xFD, 0xFE}, kCodeSeg, 0},  // to 0000h from 0103h
};

INSTANTIATE_TEST_SUITE_P(Cases, TracedTransferTest, ::testing::ValuesIn(kTracedTransfers),
                         CaseName());

}  // namespace
}  // namespace rts86::host::test
