// Conditional transfers inside a block: taken, they leave the block there; not taken,
// the block goes on. Each program runs whole, one instruction at a time, and cut by the
// budget after every one of its instructions, and all end alike: the same registers and
// flags, the same count of instructions, and each cut at the IP stepping reached.

#include <vector>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

struct SideExitCase {
  const char* name;
  std::vector<uint8_t> code;  // ends with HLT
};

void prepare(Cpu& target, AddressSpace& space, const std::vector<uint8_t>& code) {
  for (size_t i = 0; i < code.size(); ++i) {
    space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), code[i]);
  }
  Registers& r = target.regs();
  r.cs() = kCodeSeg;
  r.ip = kCodeStart;
  r.ss() = kStackSeg;
  r.sp() = kStackTop;
  r.ds() = kDataSeg;
  r.ax() = 7;
  r.bx() = 3;
  r.cx() = 2;
  r.flags = 0xF002;
}

struct Stepped {
  std::vector<uint16_t> ips;  // after each instruction
  Registers end;
};

Stepped stepToHalt(const std::vector<uint8_t>& code) {
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, code);
  Stepped s;
  for (int i = 0; i < 1000; ++i) {
    const RunResult r = cpu.run(1);
    if (r.reason == StopReason::Halted) break;
    s.ips.push_back(cpu.regs().ip);
  }
  s.end = cpu.regs();
  return s;
}

class SideExitTest : public ::testing::TestWithParam<SideExitCase> {};

TEST_P(SideExitTest, WholeRunEndsAsStepping) {
  const Stepped stepped = stepToHalt(GetParam().code);
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, GetParam().code);
  const RunResult r = cpu.run(1000);
  ASSERT_EQ(r.reason, StopReason::Halted);
  EXPECT_EQ(r.instructions, stepped.ips.size() + 1);  // the HLT counts
  EXPECT_EQ(cpu.regs().word, stepped.end.word);
  EXPECT_EQ(cpu.regs().flags, stepped.end.flags);
}

TEST_P(SideExitTest, EveryBudgetCutResumesExactly) {
  const Stepped stepped = stepToHalt(GetParam().code);
  for (size_t k = 1; k <= stepped.ips.size(); ++k) {
    SCOPED_TRACE(k);
    AddressSpace space;
    Cpu cpu{space};
    prepare(cpu, space, GetParam().code);
    const RunResult first = cpu.run(k);
    ASSERT_EQ(first.reason, StopReason::BudgetExhausted);
    EXPECT_EQ(first.instructions, k);
    EXPECT_EQ(cpu.regs().ip, stepped.ips[k - 1]);
    const RunResult rest = cpu.run(1000);
    ASSERT_EQ(rest.reason, StopReason::Halted);
    EXPECT_EQ(first.instructions + rest.instructions, stepped.ips.size() + 1);
    EXPECT_EQ(cpu.regs().word, stepped.end.word);
    EXPECT_EQ(cpu.regs().flags, stepped.end.flags);
  }
}

const SideExitCase kSideExitCases[] = {
    // mov cx, 5; L: dec cx; jz done; add ax, cx; jmp L; done: hlt
    {"CountdownLeavingFromInside",
     {0xB9, 0x05, 0x00, 0x49, 0x74, 0x04, 0x01, 0xC8, 0xEB, 0xF9, 0xF4}},
    // mov cx, 3; L: inc ax; loop L; add bx, ax; hlt
    {"LoopInsideABlock", {0xB9, 0x03, 0x00, 0x40, 0xE2, 0xFD, 0x01, 0xC3, 0xF4}},
    // xor cx, cx; jcxz +2; inc ax; inc ax; inc bx; hlt
    {"JcxzTaken", {0x31, 0xC9, 0xE3, 0x02, 0x40, 0x40, 0x43, 0xF4}},
    // cmp ax, ax; jz +2; add ax, cx; pushf; pop dx; hlt (the compare's flags survive)
    {"FlagsAtATakenExit", {0x39, 0xC0, 0x74, 0x02, 0x01, 0xC8, 0x9C, 0x5A, 0xF4}},
    // cmp ax, bx; jz +6; jb +4; add ax, cx; jnb +0; hlt (exits not taken, then one taken)
    {"SeveralExitsInARow", {0x39, 0xD8, 0x74, 0x06, 0x72, 0x04, 0x01, 0xC8, 0x73, 0x00, 0xF4}},
    // L: sub ax, 1; jz out; dec cx; jnz L; out: hlt (two exits in one loop body)
    {"TwoExitsInALoop", {0x2D, 0x01, 0x00, 0x74, 0x03, 0x49, 0x75, 0xF8, 0xF4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SideExitTest, ::testing::ValuesIn(kSideExitCases), CaseName());

}  // namespace
}  // namespace rts86::host::test
