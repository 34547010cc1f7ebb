// The 80186 additions: PUSHA/POPA, PUSH immediate, IMUL immediate, ENTER/LEAVE, BOUND.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

class Ops186Test : public CpuFixture {};

TEST_F(Ops186Test, PushaPushesOriginalSpAndPopaSkipsIt) {
  load({0x60, 0x61});
  for (unsigned r = 0; r < 8; ++r) regs.word[r] = static_cast<uint16_t>(0x1110 * (r + 1));
  regs.sp() = kStackTop;
  step();
  EXPECT_EQ(regs.sp(), kStackTop - 16);
  const uint16_t expected[] = {0x8880, 0x7770, 0x6660, kStackTop, 0x4440, 0x3330, 0x2220, 0x1110};
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(stackWord(i), expected[i]) << i;
  for (unsigned r = 0; r < 8; ++r) {
    if (r != 4) regs.word[r] = 0;
  }
  mem.write16(kStackSeg, static_cast<uint16_t>(regs.sp() + 6), 0xDEAD);  // the saved SP
  step();
  EXPECT_EQ(regs.sp(), kStackTop);
  EXPECT_EQ(regs.ax(), 0x1110);
  EXPECT_EQ(regs.di(), 0x8880);
}

TEST_F(Ops186Test, PushImmediates) {
  load({0x68, 0x34, 0x12, 0x6A, 0x80});
  step(2);
  EXPECT_EQ(stackWord(0), 0xFF80);
  EXPECT_EQ(stackWord(1), 0x1234);
}

struct ImulCase {
  const char* name;
  std::vector<uint8_t> code;  // imul ax, bx, imm
  uint16_t bx, axOut;
  bool carryOverflow;
};

class ImulImmediateTest : public CpuFixture, public ::testing::WithParamInterface<ImulCase> {};

TEST_P(ImulImmediateTest, KeepsLowWordAndFlagsOverflow) {
  const ImulCase& k = GetParam();
  load(k.code);
  regs.bx() = k.bx;
  regs.dx() = 0x5555;
  step();
  EXPECT_EQ(regs.ax(), k.axOut);
  EXPECT_EQ(regs.dx(), 0x5555);
  EXPECT_EQ(regs.test(flag::CF), k.carryOverflow);
  EXPECT_EQ(regs.test(flag::OF), k.carryOverflow);
}

const ImulCase kImulCases[] = {
    {"WordImmediate", {0x69, 0xC3, 0x10, 0x00}, 0x0123, 0x1230, false},
    {"ByteImmediateSignExtended", {0x6B, 0xC3, 0xFE}, 0x0003, 0xFFFA, false},
    {"Overflow", {0x69, 0xC3, 0x00, 0x01}, 0x0100, 0x0000, true},
    {"NegativeOverflow", {0x6B, 0xC3, 0x02}, 0xC000, 0x8000, false},
    {"PositiveOverflowToSign", {0x6B, 0xC3, 0x02}, 0x4000, 0x8000, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImulImmediateTest, ::testing::ValuesIn(kImulCases), CaseName());

TEST_F(Ops186Test, EnterWithoutNestingAndLeave) {
  load({0xC8, 0x08, 0x00, 0x00, 0xC9});  // enter 8, 0; leave
  regs.bp() = 0x7777;
  step();
  EXPECT_EQ(regs.bp(), kStackTop - 2);
  EXPECT_EQ(regs.sp(), kStackTop - 10);
  EXPECT_EQ(mem.read16(kStackSeg, kStackTop - 2), 0x7777);
  step();
  EXPECT_EQ(regs.bp(), 0x7777);
  EXPECT_EQ(regs.sp(), kStackTop);
}

TEST_F(Ops186Test, EnterCopiesOuterFramePointers) {
  load({0xC8, 0x04, 0x00, 0x03});  // enter 4, 3
  regs.bp() = 0x0800;
  mem.write16(kStackSeg, 0x07FE, 0xAAAA);  // the outer frames' pointers below BP
  mem.write16(kStackSeg, 0x07FC, 0xBBBB);
  step();
  const uint16_t frame = kStackTop - 2;
  EXPECT_EQ(regs.bp(), frame);
  EXPECT_EQ(mem.read16(kStackSeg, frame), 0x0800);
  EXPECT_EQ(mem.read16(kStackSeg, frame - 2), 0xAAAA);
  EXPECT_EQ(mem.read16(kStackSeg, frame - 4), 0xBBBB);
  EXPECT_EQ(mem.read16(kStackSeg, frame - 6), frame);
  EXPECT_EQ(regs.sp(), frame - 6 - 4);
}

TEST_F(Ops186Test, EnterTakesLevelModulo32) {
  load({0xC8, 0x00, 0x00, 0x20});  // enter 0, 32 = enter 0, 0
  step();
  EXPECT_EQ(regs.sp(), kStackTop - 2);
}

TEST_F(Ops186Test, BoundWithinLimitsContinues) {
  load({0x62, 0x07, 0xF4});               // bound ax, [bx]; hlt
  mem.write16(kDataSeg, 0x0000, 0xFFFE);  // -2
  mem.write16(kDataSeg, 0x0002, 0x0005);
  for (const unsigned v : {0xFFFEu, 0x0000u, 0x0005u}) {
    regs.ip = kCodeStart;
    regs.ax() = static_cast<uint16_t>(v);
    const RunResult r = runToHalt();
    EXPECT_EQ(r.cs, kCodeSeg) << v;
  }
}

TEST_F(Ops186Test, BoundOutsideLimitsRaisesFiveAtTheInstruction) {
  load({0x26, 0x62, 0x07});  // bound ax, es:[bx]
  mem.write16(kExtraSeg, 0x0000, 0x0001);
  mem.write16(kExtraSeg, 0x0002, 0x0005);
  haltOn(5);
  regs.ax() = 0x0006;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 5));
  EXPECT_EQ(stackWord(0), kCodeStart);
}

}  // namespace
}  // namespace rts86::host::test
