// Shifts and rotates by 1, by CL (the whole count, as on the 8086) and by an immediate.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

using namespace flag;

struct ShiftCase {
  const char* name;
  std::vector<uint8_t> code;  // operates on AX or AL
  uint16_t ax;
  uint8_t cl;
  uint16_t flagsIn;
  uint16_t axOut;
  uint16_t flagsOut;
  uint16_t checked;  // the flags compared
};

class ShiftTest : public CpuFixture, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftTest, ShiftsAndSetsFlags) {
  const ShiftCase& k = GetParam();
  load(k.code);
  regs.ax() = k.ax;
  regs.cx() = k.cl;
  regs.flags = static_cast<uint16_t>(0xF002 | k.flagsIn);
  step();
  EXPECT_EQ(regs.ax(), k.axOut);
  EXPECT_EQ(regs.flags & k.checked, k.flagsOut);
  EXPECT_EQ(regs.ip, kCodeStart + k.code.size());
}

constexpr uint16_t kCO = CF | OF;
constexpr uint16_t kAll = ARITHMETIC;

const ShiftCase kShiftCases[] = {
    // By one: OF defined.
    {"ShlByOneOverflow", {0xD1, 0xE0}, 0x4000, 0, 0, 0x8000, OF | SF | PF, kAll},
    {"ShlByOneCarry", {0xD0, 0xE0}, 0x0081, 0, 0, 0x0002, CF | OF, kAll},
    {"ShrByOneOverflowIsOldTopBit", {0xD1, 0xE8}, 0x8001, 0, 0, 0x4000, CF | OF | PF, kAll},
    {"SarByOneKeepsSign", {0xD0, 0xF8}, 0x0081, 0, 0, 0x00C0, CF | SF | PF, kAll},
    {"RolByOne", {0xD0, 0xC0}, 0x0080, 0, 0, 0x0001, CF | OF, kCO},
    {"RorByOne", {0xD1, 0xC8}, 0x0001, 0, 0, 0x8000, CF | OF, kCO},
    {"RclByOneThroughCarry", {0xD0, 0xD0}, 0x0080, 0, CF, 0x0001, CF | OF, kCO},
    {"RcrByOneThroughCarry", {0xD1, 0xD8}, 0x0001, 0, CF, 0x8000, CF | OF, kCO},
    {"RotateLeavesOtherFlags",
     {0xD0, 0xC0},
     0x0001,
     0,
     ZF | SF | AF | PF,
     0x0002,
     ZF | SF | AF | PF,
     ZF | SF | AF | PF},
    // By CL: the count is not reduced modulo 32.
    {"ShlWordBy16KeepsLastBitInCarry",
     {0xD3, 0xE0},
     0x0001,
     16,
     0,
     0x0000,
     CF | ZF | PF,
     CF | ZF | PF},
    {"ShlWordBy17ShiftsEverythingOut", {0xD3, 0xE0}, 0xFFFF, 17, CF, 0x0000, ZF | PF, CF | ZF | PF},
    {"ShlWordBy33IsNotBy1", {0xD3, 0xE0}, 0x0001, 33, 0, 0x0000, ZF, CF | ZF},
    {"ShrByteBy8", {0xD2, 0xE8}, 0x0080, 8, 0, 0x0000, CF | ZF, CF | ZF},
    {"ShrByteBy200", {0xD2, 0xE8}, 0x00FF, 200, CF, 0x0000, ZF, CF | ZF},
    {"SarByteBy200FillsSign", {0xD2, 0xF8}, 0x0080, 200, 0, 0x00FF, CF | SF, CF | SF},
    {"RolWordBy32ReturnsOperand", {0xD3, 0xC0}, 0x8001, 32, 0, 0x8001, CF, CF},
    {"RorByteBy9IsBy1", {0xD2, 0xC8}, 0x0001, 9, 0, 0x0080, CF, CF},
    {"RclByteBy9ReturnsOperandAndCarry", {0xD2, 0xD0}, 0x00A5, 9, CF, 0x00A5, CF, CF},
    {"RclWordBy17ReturnsOperand", {0xD3, 0xD0}, 0x1234, 17, 0, 0x1234, 0, CF},
    {"RcrWordBy34IsBy0", {0xD3, 0xD8}, 0x1234, 34, CF, 0x1234, CF, CF},
    {"RclByteBy10IsBy1", {0xD2, 0xD0}, 0x0080, 10, 0, 0x0000, CF, CF},
    {"CountZeroChangesNothing", {0xD3, 0xE0}, 0x8000, 0, CF | OF | ZF, 0x8000, CF | OF | ZF, kAll},
    // By an immediate (80186).
    {"ShlByImmediate", {0xC1, 0xE0, 0x04}, 0x0123, 0, 0, 0x1230, 0, CF | ZF | SF},
    {"RorByteByImmediate", {0xC0, 0xC8, 0x04}, 0x0012, 0, 0, 0x0021, 0, CF},
    {"SalAliasSlash6", {0xD1, 0xF0}, 0x4000, 0, 0, 0x8000, OF | SF | PF, kAll},
    // Each operation by an immediate: the count is used whole there too.
    {"SalByteByImmediate", {0xC0, 0xF0, 0x01}, 0x0081, 0, 0, 0x0002, CF | OF, kAll},
    {"ShrWordByImmediate16", {0xC1, 0xE8, 0x10}, 0x8000, 0, 0, 0x0000, CF | ZF | PF, kAll},
    {"SarWordByImmediate17FillsSign", {0xC1, 0xF8, 0x11}, 0x8000, 0, 0, 0xFFFF, CF | SF | PF, kAll},
    {"RolWordByImmediate", {0xC1, 0xC0, 0x04}, 0x1234, 0, 0, 0x2341, CF | OF, kCO},
    {"RclWordByImmediate17KeepsOperandAndCarry",
     {0xC1, 0xD0, 0x11},
     0x1234,
     0,
     CF,
     0x1234,
     CF | OF,
     kCO},
    {"RcrByteByImmediateThroughCarry", {0xC0, 0xD8, 0x02}, 0x0001, 0, CF, 0x00C0, 0, kCO},
    {"RotateByImmediateLeavesOtherFlags",
     {0xC1, 0xC8, 0x01},
     0x0002,
     0,
     ZF | SF | AF | PF,
     0x0001,
     ZF | SF | AF | PF,
     kAll},
    {"ImmediateZeroChangesNothing",
     {0xC1, 0xE0, 0x00},
     0x8000,
     0,
     CF | OF | ZF,
     0x8000,
     CF | OF | ZF,
     kAll},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShiftTest, ::testing::ValuesIn(kShiftCases), CaseName());

class ShiftMemoryTest : public CpuFixture {};

TEST_F(ShiftMemoryTest, ImmediateComesAfterTheDisplacement) {
  load({0xC1, 0x67, 0x02, 0x03});  // shl word [bx+2], 3
  regs.bx() = 0x0010;
  mem.write16(kDataSeg, 0x0012, 0x0101);
  step();
  EXPECT_EQ(mem.read16(kDataSeg, 0x0012), 0x0808);
  EXPECT_EQ(regs.ip, kCodeStart + 4);
}

// A word at offset FFFFh has its high byte at offset 0 of the segment.
TEST_F(ShiftMemoryTest, WordAtTheEndOfTheSegmentWraps) {
  load({0xD1, 0x27});  // shl word [bx], 1
  regs.bx() = 0xFFFF;
  mem.write8(kDataSeg, 0xFFFF, 0x81);
  mem.write8(kDataSeg, 0x0000, 0x40);
  step();
  EXPECT_EQ(mem.read8(kDataSeg, 0xFFFF), 0x02);
  EXPECT_EQ(mem.read8(kDataSeg, 0x0000), 0x81);
  EXPECT_EQ(arithmeticFlags(), OF | SF);
}

}  // namespace
}  // namespace rts86::host::test
