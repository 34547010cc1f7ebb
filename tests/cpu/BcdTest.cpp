// The decimal adjustments DAA, DAS, AAA, AAS, AAM, AAD.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

using namespace flag;

struct BcdCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax, flagsIn;
  uint16_t axOut, flagsOut;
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
constexpr uint16_t kUnpacked = CF | AF;

const BcdCase kBcdCases[] = {
    {"DaaNoAdjust", {0x27}, 0x0045, 0, 0x0045, 0, kDecimal},
    {"DaaLowDigit", {0x27}, 0x004B, 0, 0x0051, AF, kDecimal},
    {"DaaBothDigits", {0x27}, 0x009B, 0, 0x0001, CF | AF, kDecimal},
    {"DaaAfterHalfCarry", {0x27}, 0x0010, AF, 0x0016, AF, kDecimal},
    {"DaaCarryIn", {0x27}, 0x0000, CF, 0x0060, CF | PF, kDecimal},
    {"DaaToZero", {0x27}, 0x009A, 0, 0x0000, CF | AF | ZF | PF, kDecimal},
    {"DasLowDigit", {0x2F}, 0x004B, 0, 0x0045, AF, kDecimal},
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

}  // namespace
}  // namespace rts86::host::test
