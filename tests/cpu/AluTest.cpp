// ADD/OR/ADC/SBB/AND/SUB/XOR/CMP in their forms, INC/DEC, NEG/NOT, TEST.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

using namespace flag;

// Runs one ALU instruction at a time and compares its operand, flags and IP with values stated in
// the tests. Two tables drive parameterized tests, one with AX or AL as the first operand and one
// with SP; a row gives the machine code, the state before and the state after. One test body
// serves a whole table, so a new case needs only a new row. Plain tests after them cover memory
// operands and high byte registers, for which the rows have no fields.
struct RegisterCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax, bx, flagsIn;
  uint16_t axOut, flagsOut;  // flagsOut: the six arithmetic flags after
};

class AluRegisterTest : public CpuFixture, public ::testing::WithParamInterface<RegisterCase> {};

// AX is compared as a whole word even for byte operations, so a carry that leaks from AL into AH
// fails. ADC AL, BL on 12FFh with CF set must give 1200h, not 1300h.
TEST_P(AluRegisterTest, ComputesResultAndFlags) {
  const RegisterCase& k = GetParam();
  load(k.code);
  regs.ax() = k.ax;
  regs.bx() = k.bx;
  // The base value leaves TF and IF clear, so the step is not followed by a single-step trap.
  regs.flags = static_cast<uint16_t>(0xF002 | k.flagsIn);
  step();
  EXPECT_EQ(regs.ax(), k.axOut);
  // BX is only ever a source here. ModR/M D8h names AX as r/m and BX as reg, C3h the reverse, so a
  // mixed-up direction bit would change BX instead of AX.
  EXPECT_EQ(regs.bx(), k.bx);
  EXPECT_EQ(arithmeticFlags(), k.flagsOut);
  EXPECT_EQ(regs.ip, kCodeStart + k.code.size());
}

// PF looks at the low byte alone, also for words: 8001h has the low byte 01h, one bit set, so PF
// is clear. SBB takes the borrow in too: 00h - 01h - 1 = FEh, with CF, SF and AF set.
const RegisterCase kRegisterCases[] = {
    {"AddByteSignedOverflow", {0x00, 0xD8}, 0x007F, 0x0001, 0, 0x0080, OF | SF | AF},
    {"AddWordCarryToZero", {0x01, 0xD8}, 0xFFFF, 0x0001, 0, 0x0000, CF | ZF | AF | PF},
    {"AdcAddsTheCarry", {0x10, 0xD8}, 0x12FF, 0x0000, CF, 0x1200, CF | ZF | AF | PF},
    {"SubBorrows", {0x28, 0xD8}, 0x0000, 0x0001, 0, 0x00FF, CF | SF | AF | PF},
    {"SbbWordOverflow", {0x19, 0xD8}, 0x8000, 0x0000, CF, 0x7FFF, OF | AF | PF},
    {"CmpLeavesOperand", {0x38, 0xD8}, 0x0005, 0x0005, CF, 0x0005, ZF | PF},
    {"CmpWordUnsignedBelow", {0x39, 0xD8}, 0x0001, 0x8000, 0, 0x0001, CF | OF | SF},
    {"AndClearsCarryOverflowAdjust", {0x20, 0xD8}, 0x00F0, 0x000F, CF | OF | AF, 0x0000, ZF | PF},
    {"OrWord", {0x09, 0xD8}, 0x8000, 0x0001, 0, 0x8001, SF},
    {"XorSelfIsZero", {0x31, 0xC0}, 0x1234, 0x0000, CF, 0x0000, ZF | PF},
    {"AddGbEbForm", {0x02, 0xC3}, 0x0001, 0x00FF, 0, 0x0000, CF | ZF | AF | PF},
    {"SubGvEvForm", {0x2B, 0xC3}, 0x0010, 0x0001, 0, 0x000F, AF | PF},
    {"AddAlImmediate", {0x04, 0x80}, 0x0080, 0, 0, 0x0000, CF | OF | ZF | PF},
    {"SubAxImmediate", {0x2D, 0x01, 0x00}, 0x0000, 0, 0, 0xFFFF, CF | SF | AF | PF},
    {"Group83SignExtends", {0x83, 0xC0, 0xFF}, 0x0001, 0, 0, 0x0000, CF | ZF | AF | PF},
    {"Group82IsGroup80", {0x82, 0xC0, 0x01}, 0x00FF, 0, 0, 0x0000, CF | ZF | AF | PF},
    {"Group81Cmp", {0x81, 0xF8, 0x34, 0x12}, 0x1234, 0, 0, 0x1234, ZF | PF},
    {"Group80SbbByte", {0x80, 0xD8, 0x01}, 0x0000, 0, CF, 0x00FE, CF | SF | AF},
    {"IncKeepsCarry", {0x40}, 0x7FFF, 0, CF, 0x8000, CF | OF | SF | AF | PF},
    {"DecKeepsCarry", {0x48}, 0x0000, 0, CF, 0xFFFF, CF | SF | AF | PF},
    {"DecByteViaFE", {0xFE, 0xC8}, 0x0100, 0, 0, 0x01FF, SF | AF | PF},
    {"NegMostNegativeOverflows", {0xF6, 0xD8}, 0x0080, 0, 0, 0x0080, CF | OF | SF},
    {"NegZeroClearsCarry", {0xF7, 0xD8}, 0x0000, 0, CF, 0x0000, ZF | PF},
    {"NotChangesNoFlag", {0xF7, 0xD0}, 0x00FF, 0, CF | ZF, 0xFF00, CF | ZF},
    {"TestAlImmediate", {0xA8, 0x81}, 0x0081, 0, CF, 0x0081, SF | PF},
    {"TestGroupF6Alias", {0xF6, 0xC8, 0x01}, 0x0002, 0, 0, 0x0002, ZF | PF},
    {"TestRegister", {0x85, 0xD8}, 0x00F0, 0x0F00, OF, 0x00F0, ZF | PF},
};

INSTANTIATE_TEST_SUITE_P(Cases, AluRegisterTest, ::testing::ValuesIn(kRegisterCases), CaseName());

// The immediate group on SP: ADD and SUB, the stack's adjustments, have handlers of their
// own; every other operation (a stack check's CMP, an alignment's AND) runs as on any
// register.
struct StackPointerCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t sp, flagsIn;
  // All six arithmetic flags are compared, so a zero here also demands that a CF set on entry is
  // cleared.
  uint16_t spOut, flagsOut;
};

class AluStackPointerTest : public CpuFixture,
                            public ::testing::WithParamInterface<StackPointerCase> {};

TEST_P(AluStackPointerTest, ComputesResultAndFlags) {
  const StackPointerCase& k = GetParam();
  load(k.code);
  regs.sp() = k.sp;
  regs.flags = static_cast<uint16_t>(0xF002 | k.flagsIn);
  step();
  EXPECT_EQ(regs.sp(), k.spOut);
  EXPECT_EQ(arithmeticFlags(), k.flagsOut);
  EXPECT_EQ(regs.ip, kCodeStart + k.code.size());
}

// Opcode 83h sign-extends its byte: F0h becomes FFF0h, and 1007h AND FFF0h is 1000h.
// Zero-extended, it would clear SP. The ADD row enters with CF set to show that the carry is not
// added.
const StackPointerCase kStackPointerCases[] = {
    {"Add", {0x83, 0xC4, 0x04}, 0x1000, CF, 0x1004, 0},
    {"SubBorrows", {0x83, 0xEC, 0x02}, 0x0001, 0, 0xFFFF, CF | SF | AF | PF},
    {"CmpLeavesIt", {0x81, 0xFC, 0x00, 0x10}, 0x1000, 0, 0x1000, ZF | PF},
    {"AndAligns", {0x83, 0xE4, 0xF0}, 0x1007, CF, 0x1000, PF},
    {"Or", {0x83, 0xCC, 0x01}, 0x1000, 0, 0x1001, 0},
    {"AdcAddsTheCarry", {0x83, 0xD4, 0x00}, 0x1000, CF, 0x1001, 0},
    {"SbbSubtractsTheBorrow", {0x83, 0xDC, 0x00}, 0x1000, CF, 0x0FFF, AF | PF},
    {"Xor", {0x81, 0xF4, 0x00, 0x10}, 0x1000, 0, 0x0000, ZF | PF},
};

INSTANTIATE_TEST_SUITE_P(Cases, AluStackPointerTest, ::testing::ValuesIn(kStackPointerCases),
                         CaseName());

class AluMemoryTest : public CpuFixture {};

// 00FFh + 0101h = 0200h changes both bytes, so the carry must cross between them and the whole
// word be written back.
TEST_F(AluMemoryTest, ReadModifyWriteOnMemoryOperand) {
  load({0x01, 0x07});  // add [bx], ax
  regs.bx() = 0x0010;
  regs.ax() = 0x0101;
  mem.write16(kDataSeg, 0x0010, 0x00FF);
  step();
  EXPECT_EQ(mem.read16(kDataSeg, 0x0010), 0x0200);
  EXPECT_EQ(regs.ax(), 0x0101);
}

// The difference is 0, so a CMP that stored its result would turn the 05h in memory into 00h.
TEST_F(AluMemoryTest, CmpNeverWritesMemory) {
  load({0x80, 0x3E, 0x20, 0x00, 0x05});  // cmp byte [0020h], 5
  mem.write8(kDataSeg, 0x0020, 0x05);
  step();
  EXPECT_EQ(mem.read8(kDataSeg, 0x0020), 0x05);
  EXPECT_TRUE(regs.test(ZF));
  EXPECT_EQ(regs.ip, kCodeStart + 5);
}

// The displacement byte 02h comes before the immediate 1234h. Decoding them in the wrong order
// would move both the address and the addend.
TEST_F(AluMemoryTest, ImmediateFollowsTheDisplacement) {
  load({0x81, 0x47, 0x02, 0x34, 0x12});  // add word [bx+2], 1234h
  regs.bx() = 0x0100;
  mem.write16(kDataSeg, 0x0102, 0x0001);
  step();
  EXPECT_EQ(mem.read16(kDataSeg, 0x0102), 0x1235);
  EXPECT_EQ(regs.ip, kCodeStart + 5);
}

// ModR/M E7h holds register numbers 4 and 7, which mean AH and BH for a byte operation but SP and
// DI for a word. 34h + 12h = 46h goes to the high half and BL stays 0.
TEST_F(AluMemoryTest, ByteRegistersAreHalvesOfWordRegisters) {
  load({0x00, 0xE7});  // add bh, ah
  regs.ax() = 0x1200;
  regs.bx() = 0x3400;
  step();
  EXPECT_EQ(regs.bx(), 0x4600);
}

}  // namespace
}  // namespace rts86::host::test
