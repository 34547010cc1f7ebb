// The decimal adjustments DAA, DAS, AAA, AAS, AAM, AAD.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

using namespace flag;

// Runs one decimal adjustment on a given AX and FLAGS and compares the AX and flags it leaves. The
// rows share one test body, and each brings its own mask of the flags to compare, since the
// instructions differ in which flags they define. AAM with base zero has a test of its own,
// because it ends in the divide error handler and its stack frame must be examined.
struct BcdCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax, flagsIn;
  uint16_t axOut, flagsOut;
  // The mask is applied to the actual flags only, so flagsOut must have no bit outside it, or the
  // row can never pass.
  uint16_t checked;
};

class BcdTest : public CpuFixture, public ::testing::WithParamInterface<BcdCase> {};

TEST_P(BcdTest, Adjusts) {
  const BcdCase& k = GetParam();
  load(k.code);
  regs.ax() = k.ax;
  regs.flags = static_cast<uint16_t>(0xF002 | k.flagsIn);
  step();
  EXPECT_EQ(regs.ax(), k.axOut);
  EXPECT_EQ(regs.flags & k.checked, k.flagsOut);
}

constexpr uint16_t kDecimal = CF | AF | SF | ZF | PF;
// Rows with this mask compare the whole register, so flagsOut there includes the fixed bits and DF
// as well.
constexpr uint16_t kAll = 0xFFFF;
constexpr uint16_t kUnpacked = CF | AF;

// With AF set, 9Ah is below the 9Fh limit, so DAA adds only 6 and gives A0h with CF clear; with AF
// clear, 9Fh exceeds 99h and gains 66h, leaving 05h and CF. AAA changes AL and AH apart: 00FAh
// gives 0100h, where adding 0106h to AX would give 0200h.
const BcdCase kBcdCases[] = {
    {"DaaNoAdjust", {0x27}, 0x0045, 0, 0x0045, 0, kDecimal},
    {"DaaLowDigit", {0x27}, 0x004B, 0, 0x0051, AF, kDecimal},
    {"DaaBothDigits", {0x27}, 0x009B, 0, 0x0001, CF | AF, kDecimal},
    {"DaaAfterHalfCarry", {0x27}, 0x0010, AF, 0x0016, AF, kDecimal},
    {"DaaCarryIn", {0x27}, 0x0000, CF, 0x0060, CF | PF, kDecimal},
    {"DaaToZero", {0x27}, 0x009A, 0, 0x0000, CF | AF | ZF | PF, kDecimal},
    // Inputs packed BCD cannot produce: the high-digit limit is 9Fh when AF is set.
    {"DaaHalfCarryAbove99", {0x27}, 0x499A, AF | DF, 0x49A0, 0xF496, kAll},
    {"DaaHalfCarryAt9F", {0x27}, 0xCE9F, 0xF4D2, 0xCEA5, 0xF496, kAll},
    {"DaaHalfCarryAboveA0", {0x27}, 0x00A0, AF, 0x0006, CF | AF | PF, kDecimal},
    {"DaaNoHalfCarryAt9F", {0x27}, 0x009F, 0, 0x0005, CF | AF | PF, kDecimal},
    {"DaaCarryInAtLowLimit", {0x27}, 0x0091, CF | AF, 0x00F7, CF | AF | SF, kDecimal},
    {"DasLowDigit", {0x2F}, 0x004B, 0, 0x0045, AF, kDecimal},
    {"DasHalfCarryBelow9F", {0x2F}, 0x7A9E, 0xF496, 0x7A98, 0xF492, kAll},
    {"DasLowBorrowLeavesCf", {0x2F}, 0x0000, AF, 0x00FA, 0xF096, kAll},
    {"DasHalfCarryAboveA0", {0x2F}, 0x00A5, AF, 0x003F, CF | AF | PF, kDecimal},
    {"DasNoHalfCarryAbove99", {0x2F}, 0x009A, 0, 0x0034, CF | AF, kDecimal},
    {"DasBorrow", {0x2F}, 0x00FF, 0, 0x0099, CF | AF | SF | PF, kDecimal},
    {"DasBorrowIn", {0x2F}, 0x0010, CF, 0x00B0, CF | SF, kDecimal},
    {"AaaAdjusts", {0x37}, 0x010B, 0, 0x0201, CF | AF, kUnpacked},
    {"AaaClearsHighNibble", {0x37}, 0x0135, 0, 0x0105, 0, kUnpacked},
    {"AaaAdjustsAlAndAhSeparately", {0x37}, 0x00FA, 0, 0x0100, CF | AF, kUnpacked},
    {"AasAdjusts", {0x3F}, 0x020F, 0, 0x0109, CF | AF, kUnpacked},
    {"AasAdjustsAlAndAhSeparately", {0x3F}, 0x0203, AF, 0x010D, CF | AF, kUnpacked},
    {"AamSplitsDigits", {0xD4, 0x0A}, 0x0063, 0, 0x0909, PF, SF | ZF | PF},
    {"AamOtherBase", {0xD4, 0x10}, 0x00AB, 0, 0x0A0B, 0, SF | ZF | PF},
    {"AadJoinsDigits", {0xD5, 0x0A}, 0x0907, 0, 0x0061, 0, SF | ZF | PF},
    {"AadKeepsLowByte", {0xD5, 0x0A}, 0x1A00, 0, 0x0004, 0, SF | ZF | PF},
};

INSTANTIATE_TEST_SUITE_P(Cases, BcdTest, ::testing::ValuesIn(kBcdCases), CaseName());

class AamZeroTest : public CpuFixture {};

// The divide error comes with the flags of a zero result, in FLAGS and in its frame.
TEST_F(AamZeroTest, RaisesDivideErrorWithZeroResultFlags) {
  load({0xD4, 0x00});
  haltOn(0);
  regs.ax() = 0x1234;
  // The flags set here are ones a zero result clears, so leftovers from before the instruction
  // would show.
  regs.flags = static_cast<uint16_t>(0xF002 | CF | AF | SF | OF);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 0));
  EXPECT_EQ(regs.ax(), 0x1234);
  // The saved IP points past the two-byte AAM, not at it.
  EXPECT_EQ(stackWord(0), kCodeStart + 2);
  // The frame holds IP, CS and FLAGS from the top of the stack down the list, so index 2 is FLAGS.
  EXPECT_EQ(stackWord(2), 0xF002 | ZF | PF);
  EXPECT_EQ(arithmeticFlags(), ZF | PF);
}

}  // namespace
}  // namespace rts86::host::test
