// Effective addresses, default segments and prefixes, and the wrap rules: offsets wrap
// inside their segment, linear addresses at 1 MiB.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

struct AddressCase {
  const char* name;
  std::vector<uint8_t> code;  // an instruction loading AX from the operand
  uint16_t segment, offset;   // where the operand must be read
};

class EffectiveAddressTest : public CpuFixture, public ::testing::WithParamInterface<AddressCase> {
 protected:
  void SetUp() override {
    regs.bx() = 0x1000;
    regs.bp() = 0x2000;
    regs.si() = 0x0030;
    regs.di() = 0x0004;
  }
};

TEST_P(EffectiveAddressTest, ReadsFromTheComputedAddress) {
  const AddressCase& k = GetParam();
  load(k.code);
  mem.write16(k.segment, k.offset, 0xBEEF);
  step();
  EXPECT_EQ(regs.ax(), 0xBEEF);
  EXPECT_EQ(regs.ip, kCodeStart + k.code.size());
}

const AddressCase kAddressCases[] = {
    {"BxSi", {0x8B, 0x00}, kDataSeg, 0x1030},
    {"BxDi", {0x8B, 0x01}, kDataSeg, 0x1004},
    {"BpSiUsesStack", {0x8B, 0x02}, kStackSeg, 0x2030},
    {"BpDiUsesStack", {0x8B, 0x03}, kStackSeg, 0x2004},
    {"Si", {0x8B, 0x04}, kDataSeg, 0x0030},
    {"Di", {0x8B, 0x05}, kDataSeg, 0x0004},
    {"Direct", {0x8B, 0x06, 0x34, 0x12}, kDataSeg, 0x1234},
    {"Bx", {0x8B, 0x07}, kDataSeg, 0x1000},
    {"BpNegativeByteDisplacement", {0x8B, 0x46, 0xFE}, kStackSeg, 0x1FFE},
    {"BpSiNegativeByteDisplacement", {0x8B, 0x42, 0xF0}, kStackSeg, 0x2020},
    {"BxSiWordDisplacement", {0x8B, 0x80, 0x00, 0x01}, kDataSeg, 0x1130},
    {"OffsetWrapsInSegment", {0x8B, 0x87, 0x00, 0xF0}, kDataSeg, 0x0000},
    {"BpOffsetWrapsInStack", {0x8B, 0x86, 0x00, 0xE0}, kStackSeg, 0x0000},
    {"SiByteDisplacementWrapsBelowZero", {0x8B, 0x44, 0xC0}, kDataSeg, 0xFFF0},
    {"EsOverridesBp", {0x26, 0x8B, 0x46, 0x00}, kExtraSeg, 0x2000},
    {"DsOverridesBp", {0x3E, 0x8B, 0x46, 0x00}, kDataSeg, 0x2000},
    {"SsOverridesBx", {0x36, 0x8B, 0x07}, kStackSeg, 0x1000},
    {"CsOverridesBx", {0x2E, 0x8B, 0x07}, kCodeSeg, 0x1000},
    {"LastSegmentPrefixWins", {0x26, 0x2E, 0x8B, 0x07}, kCodeSeg, 0x1000},
    {"OverrideOnAccumulatorMove", {0x26, 0xA1, 0x10, 0x00}, kExtraSeg, 0x0010},
};

INSTANTIATE_TEST_SUITE_P(Cases, EffectiveAddressTest, ::testing::ValuesIn(kAddressCases),
                         CaseName());

// The interpreted instructions find their operand alike: LES (C4h) in place of each MOV
// above loads AX from the same address, ES from the word after it (inside the segment).
class InterpretedAddressTest : public EffectiveAddressTest {};

TEST_P(InterpretedAddressTest, LoadsFromTheComputedAddress) {
  const AddressCase& k = GetParam();
  load(k.code);
  mem.write16(k.segment, k.offset, 0xBEEF);
  mem.write16(k.segment, static_cast<uint16_t>(k.offset + 2), 0x1357);
  step();
  EXPECT_EQ(regs.ax(), 0xBEEF);
  EXPECT_EQ(regs.es(), 0x1357);
  EXPECT_EQ(regs.ip, kCodeStart + k.code.size());
}

// The cases of a MOV with a ModR/M operand (8Bh after any prefixes), as LES.
std::vector<AddressCase> lesCases() {
  std::vector<AddressCase> cases;
  for (AddressCase k : kAddressCases) {
    auto op = k.code.begin();
    while (*op == 0x26 || *op == 0x2E || *op == 0x36 || *op == 0x3E) ++op;
    if (*op != 0x8B) continue;
    *op = 0xC4;
    cases.push_back(k);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, InterpretedAddressTest, ::testing::ValuesIn(lesCases()),
                         CaseName());

class WrapTest : public CpuFixture {};

TEST_F(WrapTest, WordAtOffsetFFFFTakesHighByteFromOffsetZero) {
  load({0x8B, 0x07, 0x89, 0x0F});  // mov ax, [bx]; mov [bx], cx
  regs.bx() = 0xFFFF;
  regs.cx() = 0xA1B2;
  mem.write8(kDataSeg, 0xFFFF, 0x34);
  mem.write8(kDataSeg, 0x0000, 0x12);
  mem.write8(kDataSeg + 0x1000, 0x0000, 0x77);  // the next segment's byte stays
  step(2);
  EXPECT_EQ(regs.ax(), 0x1234);
  EXPECT_EQ(mem.read8(kDataSeg, 0xFFFF), 0xB2);
  EXPECT_EQ(mem.read8(kDataSeg, 0x0000), 0xA1);
  EXPECT_EQ(mem.read8(kDataSeg + 0x1000, 0x0000), 0x77);
}

TEST_F(WrapTest, LinearAddressWrapsAtOneMegabyte) {
  load({0x8B, 0x07, 0x89, 0x0F});  // mov ax, [bx]; mov [bx], cx
  regs.ds() = 0xFFFF;
  regs.bx() = 0x000F;  // linear FFFFFh; the high byte is at linear 0
  regs.cx() = 0x5566;
  mem.data()[0xFFFFF] = 0x34;
  mem.data()[0x00000] = 0x12;
  step(2);
  EXPECT_EQ(regs.ax(), 0x1234);
  EXPECT_EQ(mem.data()[0xFFFFF], 0x66);
  EXPECT_EQ(mem.data()[0x00000], 0x55);
}

TEST_F(WrapTest, SegmentFFFFReachesTheFirstSegmentAboveOneMegabyte) {
  load({0xA0, 0x20, 0x00});  // mov al, [0020h]
  regs.ds() = 0xFFFF;
  mem.data()[0x10] = 0x42;  // FFFF:0020 = 100010h -> 00010h
  step();
  EXPECT_EQ(regs.ax() & 0xFF, 0x42);
}

TEST_F(WrapTest, StackWrapsInsideItsSegment) {
  load({0x50, 0x50, 0x5B, 0x59});  // push ax; push ax; pop bx; pop cx
  regs.sp() = 0x0002;
  regs.ax() = 0xCAFE;
  step(2);
  EXPECT_EQ(regs.sp(), 0xFFFE);
  EXPECT_EQ(mem.read16(kStackSeg, 0x0000), 0xCAFE);
  EXPECT_EQ(mem.read16(kStackSeg, 0xFFFE), 0xCAFE);
  step(2);
  EXPECT_EQ(regs.sp(), 0x0002);
}

TEST_F(WrapTest, OddStackPointerWordStraddlesTheSegmentEnd) {
  load({0x50, 0x5B});  // push ax; pop bx
  regs.sp() = 0x0001;
  regs.ax() = 0x1234;
  step();
  EXPECT_EQ(regs.sp(), 0xFFFF);
  EXPECT_EQ(mem.read8(kStackSeg, 0xFFFF), 0x34);
  EXPECT_EQ(mem.read8(kStackSeg, 0x0000), 0x12);
  step();
  EXPECT_EQ(regs.bx(), 0x1234);
  EXPECT_EQ(regs.sp(), 0x0001);
}

TEST_F(WrapTest, InstructionFetchWrapsInsideCodeSegment) {
  loadAt(kCodeSeg, 0xFFFE, {0xB8, 0x34, 0x12});  // mov ax, 1234h across FFFFh
  step();
  EXPECT_EQ(regs.ax(), 0x1234);
  EXPECT_EQ(regs.ip, 0x0001);
}

TEST_F(WrapTest, StringDestinationWrapsInsideExtraSegment) {
  load({0xF3, 0xAA, 0xF4});  // rep stosb; hlt
  regs.di() = 0xFFFE;
  regs.cx() = 4;
  regs.ax() = 0x00EE;
  runToHalt();
  EXPECT_EQ(regs.di(), 0x0002);
  for (const unsigned off : {0xFFFEu, 0xFFFFu, 0x0000u, 0x0001u}) {
    EXPECT_EQ(mem.read8(kExtraSeg, static_cast<uint16_t>(off)), 0xEE) << off;
  }
  EXPECT_EQ(mem.read8(kExtraSeg + 0x1000, 0x0000), 0x00);
}

}  // namespace
}  // namespace rts86::host::test
