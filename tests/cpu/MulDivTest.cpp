// MUL, IMUL, DIV, IDIV and the divide error.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

// Runs one multiply or divide instruction per table row and compares the registers, and where they
// are defined the flags, with worked values. Rows that must succeed take a single step and have to
// stay in the code segment. Rows that must fail run on until the halting handler of vector 0,
// where the pushed frame is examined along with AX and DX.
struct MulDivCase {
  const char* name;
  std::vector<uint8_t> code;  // operand in BX (or BL)
  uint16_t ax, dx, bx;
  uint16_t axOut, dxOut;
  bool carryOverflow;  // CF and OF after a multiplication
};

class MulDivTest : public CpuFixture, public ::testing::WithParamInterface<MulDivCase> {};

TEST_P(MulDivTest, Computes) {
  const MulDivCase& k = GetParam();
  load(k.code);
  regs.ax() = k.ax;
  regs.dx() = k.dx;
  regs.bx() = k.bx;
  // With a halting handler on vector 0, an unexpected divide error shows as a changed CS after the
  // step, which the first expectation reports.
  haltOn(0);
  step();
  EXPECT_EQ(regs.cs(), kCodeSeg) << "divide error";
  EXPECT_EQ(regs.ax(), k.axOut);
  EXPECT_EQ(regs.dx(), k.dxOut);
  // Shifting out the r/m bits leaves mod 3 plus the reg field: E3h gives 1Ch (MUL), EBh gives 1Dh
  // (IMUL). DIV and IDIV give 1Eh and 1Fh and are skipped, since they leave CF and OF undefined.
  // This needs rows without a prefix and with a register operand.
  if (k.code[1] >> 3 == (0xE0 >> 3) || k.code[1] >> 3 == (0xE8 >> 3)) {
    EXPECT_EQ(regs.test(flag::CF), k.carryOverflow);
    EXPECT_EQ(regs.test(flag::OF), k.carryOverflow);
  }
}

// Byte forms keep the remainder in AH: -7 / 2 is -3 remainder -1, so AX is FFFDh. ImulByteOverflow
// sets CF and OF although AH is 0, because 40h * 2 = 128 does not fit a signed byte.
const MulDivCase kMulDivCases[] = {
    {"MulByteFits", {0xF6, 0xE3}, 0x0010, 0x1111, 0x000F, 0x00F0, 0x1111, false},
    {"MulByteWide", {0xF6, 0xE3}, 0x00FF, 0x1111, 0x00FF, 0xFE01, 0x1111, true},
    {"MulWord", {0xF7, 0xE3}, 0xFFFF, 0x0000, 0xFFFF, 0x0001, 0xFFFE, true},
    {"ImulByteNegative", {0xF6, 0xEB}, 0x00FF, 0, 0x0002, 0xFFFE, 0, false},
    {"ImulByteOverflow", {0xF6, 0xEB}, 0x0040, 0, 0x0002, 0x0080, 0, true},
    {"ImulWordNegative", {0xF7, 0xEB}, 0x8000, 0, 0xFFFF, 0x8000, 0x0000, true},
    {"ImulWordFits", {0xF7, 0xEB}, 0xFFFD, 0, 0x0003, 0xFFF7, 0xFFFF, false},
    // The operand is the accumulator itself.
    {"MulByteOfAl", {0xF6, 0xE0}, 0x00F0, 0x1111, 0, 0xE100, 0x1111, true},
    {"ImulWordOfAx", {0xF7, 0xE8}, 0xFFFF, 0x1234, 0, 0x0001, 0x0000, false},
    {"DivByte", {0xF6, 0xF3}, 0x0107, 0, 0x0010, 0x0710, 0, false},
    {"DivWord", {0xF7, 0xF3}, 0x0005, 0x0001, 0x0010, 0x1000, 0x0005, false},
    {"IdivByteTruncatesTowardZero", {0xF6, 0xFB}, 0xFFF9, 0, 0x0002, 0xFFFD, 0, false},
    {"IdivWordRemainderTakesDividendSign",
     {0xF7, 0xFB},
     0xFFF9,
     0xFFFF,
     0xFFFE,
     0x0003,
     0xFFFF,
     false},
    {"IdivByteLargestQuotient", {0xF6, 0xFB}, 0x007F, 0, 0x0001, 0x007F, 0, false},
    {"IdivByteMostNegativeAllowed", {0xF6, 0xFB}, 0xFF81, 0, 0x0001, 0x0081, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, MulDivTest, ::testing::ValuesIn(kMulDivCases), CaseName());

// A word at offset FFFFh has its high byte at offset 0; SF, ZF and PF come from the low
// half of the product.
class MulMemoryTest : public CpuFixture {};

TEST_F(MulMemoryTest, WordAtTheEndOfTheSegmentWraps) {
  load({0xF7, 0x27});  // mul word [bx]
  regs.bx() = 0xFFFF;
  regs.ax() = 0x0100;
  mem.write8(kDataSeg, 0xFFFF, 0x02);
  mem.write8(kDataSeg, 0x0000, 0x01);
  step();
  EXPECT_EQ(regs.ax(), 0x0200);
  EXPECT_EQ(regs.dx(), 0x0001);
  // The operand reads as 0102h, and 0102h * 0100h = 10200h. DX is nonzero, hence CF and OF; the
  // low byte 00h has even parity, hence PF; AX is 0200h, so ZF stays clear.
  EXPECT_EQ(arithmeticFlags(), flag::CF | flag::OF | flag::PF);
}

struct DivideErrorCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax, dx, bx;
  uint16_t arithmeticAfter = 0;  // AAM 0 gives the flags of a zero result
};

class DivideErrorTest : public CpuFixture, public ::testing::WithParamInterface<DivideErrorCase> {};

// The return address is the next instruction, as on the 8086; nothing else is changed.
TEST_P(DivideErrorTest, RaisesInterruptZeroAfterTheInstruction) {
  const DivideErrorCase& k = GetParam();
  load(k.code);
  regs.ax() = k.ax;
  regs.dx() = k.dx;
  regs.bx() = k.bx;
  regs.flags = 0xF002 | flag::IF;
  haltOn(0);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 0));
  // Each row must be exactly one instruction, as its size, prefix included, gives the return
  // address.
  EXPECT_EQ(stackWord(0), kCodeStart + k.code.size());
  EXPECT_EQ(stackWord(1), kCodeSeg);
  // The pushed copy is compared because delivery clears IF in the live register.
  EXPECT_EQ(stackWord(2), 0xF002 | flag::IF | k.arithmeticAfter);
  EXPECT_EQ(regs.ax(), k.ax);
  EXPECT_EQ(regs.dx(), k.dx);
}

// A quotient of -128 or -32768 raises the error although it would fit; -127 is still accepted
// above. The prefixed row divides 10000h by the word at ES:0010h, which the test does not write,
// and raises only if that word is 0 or 1.
const DivideErrorCase kDivideErrorCases[] = {
    {"DivByteByZero", {0xF6, 0xF3}, 0x1234, 0, 0},
    {"DivByteQuotientTooLarge", {0xF6, 0xF3}, 0x0100, 0, 0x0001},
    {"DivWordByZero", {0xF7, 0xF3}, 0x1234, 0x5678, 0},
    {"DivWordQuotientTooLarge", {0xF7, 0xF3}, 0x0000, 0x0001, 0x0001},
    {"IdivByteQuotient128", {0xF6, 0xFB}, 0x0080, 0, 0x0001},
    {"IdivByteQuotientMinus128", {0xF6, 0xFB}, 0xFF80, 0, 0x0001},
    {"IdivWordQuotientMinus32768", {0xF7, 0xFB}, 0x8000, 0xFFFF, 0x0001},
    {"IdivWordMostNegativeByMinusOne", {0xF7, 0xFB}, 0x0000, 0x8000, 0xFFFF},
    {"DivMemoryOperandWithPrefix", {0x26, 0xF7, 0x37}, 0x0000, 0x0001, 0x0010},
    {"AamZero", {0xD4, 0x00}, 0x0055, 0, 0, flag::ZF | flag::PF},
};

INSTANTIATE_TEST_SUITE_P(Cases, DivideErrorTest, ::testing::ValuesIn(kDivideErrorCases),
                         CaseName());

}  // namespace
}  // namespace rts86::host::test
