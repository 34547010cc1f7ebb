// Data movement and the stack: MOV, XCHG, LEA, LDS/LES, XLAT, LAHF/SAHF, CBW/CWD,
// segment register moves, PUSH/POP, PUSHF/POPF.

#include <array>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

class MoveTest : public CpuFixture {};

TEST_F(MoveTest, ImmediateAndRegisterForms) {
  load({0xB4, 0x12,              // mov ah, 12h
        0xB3, 0x34,              // mov bl, 34h
        0xB9, 0x78, 0x56,        // mov cx, 5678h
        0x88, 0xE7,              // mov bh, ah
        0x8B, 0xD1,              // mov dx, cx
        0xC7, 0xC6, 0xCD, 0xAB,  // mov si, 0ABCDh (C7 /0 register form)
        0x87, 0xD6,              // xchg dx, si
        0x96});                  // xchg ax, si
  step(8);
  EXPECT_EQ(regs.bx(), 0x1234);
  EXPECT_EQ(regs.cx(), 0x5678);
  EXPECT_EQ(regs.dx(), 0xABCD);
  EXPECT_EQ(regs.si() & 0xFF00, 0x1200);
  EXPECT_EQ(regs.ax(), 0x5678);
}

TEST_F(MoveTest, MemoryForms) {
  load({0xA3, 0x00, 0x02,              // mov [0200h], ax
        0xC6, 0x06, 0x02, 0x02, 0x99,  // mov byte [0202h], 99h
        0x86, 0x1E, 0x02, 0x02,        // xchg bl, [0202h]
        0xA0, 0x01, 0x02});            // mov al, [0201h]
  regs.ax() = 0x1122;
  regs.bx() = 0x0033;
  step(4);
  EXPECT_EQ(mem.read16(kDataSeg, 0x0200), 0x1122);
  EXPECT_EQ(mem.read8(kDataSeg, 0x0202), 0x33);
  EXPECT_EQ(regs.bx(), 0x0099);
  EXPECT_EQ(regs.ax(), 0x1111);
}

TEST_F(MoveTest, LeaComputesOffsetOnly) {
  load({0x8D, 0x40, 0xFF});  // lea ax, [bx+si-1]
  regs.bx() = 0x0001;
  regs.si() = 0x0000;
  step();
  EXPECT_EQ(regs.ax(), 0x0000);
}

TEST_F(MoveTest, LdsAndLesLoadFarPointers) {
  load({0xC5, 0x37,    // lds si, [bx]
        0xC4, 0x3C});  // les di, [si]  (through the new DS)
  regs.bx() = 0x0010;
  mem.write16(kDataSeg, 0x0010, 0x0020);
  mem.write16(kDataSeg, 0x0012, 0x6000);
  mem.write16(0x6000, 0x0020, 0x1111);
  mem.write16(0x6000, 0x0022, 0x7000);
  step(2);
  EXPECT_EQ(regs.si(), 0x0020);
  EXPECT_EQ(regs.ds(), 0x6000);
  EXPECT_EQ(regs.di(), 0x1111);
  EXPECT_EQ(regs.es(), 0x7000);
}

TEST_F(MoveTest, XlatUsesAlAsIndexAndHonoursOverride) {
  load({0xD7, 0x26, 0xD7});  // xlat; es: xlat
  regs.bx() = 0x0100;
  regs.ax() = 0x0005;
  mem.write8(kDataSeg, 0x0105, 0x07);
  mem.write8(kExtraSeg, 0x0107, 0x42);
  step(2);
  EXPECT_EQ(regs.ax(), 0x0042);
}

TEST_F(MoveTest, SahfAndLahfMoveTheLowFlagBits) {
  load({0x9E, 0x9F});  // sahf; lahf
  regs.ax() = 0xFF00;
  regs.flags = 0xF002 | flag::OF;
  step();
  EXPECT_EQ(regs.flags, 0xF002 | flag::OF | flag::SF | flag::ZF | flag::AF | flag::PF | flag::CF);
  regs.ax() = 0;
  step();
  EXPECT_EQ(regs.ax(), 0xD700);  // bit 1 set, bits 3 and 5 clear
}

TEST_F(MoveTest, SignExtensions) {
  load({0x98, 0x99});  // cbw; cwd
  regs.ax() = 0x1280;
  regs.dx() = 0x1234;
  step();
  EXPECT_EQ(regs.ax(), 0xFF80);
  step();
  EXPECT_EQ(regs.dx(), 0xFFFF);
}

TEST_F(MoveTest, SegmentRegisterMoves) {
  load({0x8C, 0xD8,    // mov ax, ds
        0x8E, 0xC0,    // mov es, ax
        0x8C, 0x0F});  // mov [bx], cs
  regs.bx() = 0x0040;
  step(3);
  EXPECT_EQ(regs.es(), kDataSeg);
  EXPECT_EQ(mem.read16(kDataSeg, 0x0040), kCodeSeg);
}

class StackTest : public CpuFixture {};

TEST_F(StackTest, PushAndPopRegistersSegmentsAndMemory) {
  load({0x50,                    // push ax
        0x1E,                    // push ds
        0xFF, 0x37,              // push word [bx]
        0x8F, 0x06, 0x00, 0x01,  // pop word [0100h]
        0x07,                    // pop es
        0x5A});                  // pop dx
  regs.ax() = 0xAAAA;
  regs.bx() = 0x0020;
  mem.write16(kDataSeg, 0x0020, 0x1357);
  step(3);
  EXPECT_EQ(regs.sp(), kStackTop - 6);
  step(3);
  EXPECT_EQ(mem.read16(kDataSeg, 0x0100), 0x1357);
  EXPECT_EQ(regs.es(), kDataSeg);
  EXPECT_EQ(regs.dx(), 0xAAAA);
  EXPECT_EQ(regs.sp(), kStackTop);
}

// Each register's own PUSH and POP: seven pushed, popped back in turn into the others.
TEST_F(StackTest, EveryRegisterPushesAndPopsItself) {
  // push ax, cx, dx, bx, bp, si, di; pop ax, cx, dx, bx, bp, si, di; hlt
  load({0x50, 0x51, 0x52, 0x53, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5D, 0x5E, 0x5F, 0xF4});
  const std::array<unsigned, 7> order{0, 1, 2, 3, 5, 6, 7};  // AX CX DX BX BP SI DI
  for (const unsigned r : order) regs.word[r] = static_cast<uint16_t>(0x1100 * (r + 1));
  runToHalt();
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(regs.word[order[i]], 0x1100 * (order[order.size() - 1 - i] + 1)) << i;
  }
  EXPECT_EQ(regs.sp(), kStackTop);
}

TEST_F(StackTest, PushSpPushesTheDecrementedValue) {
  load({0x54, 0xFF, 0xF4});  // push sp; push sp (FF /6 form)
  step();
  EXPECT_EQ(stackWord(0), kStackTop - 2);
  step();
  EXPECT_EQ(stackWord(0), kStackTop - 4);
}

TEST_F(StackTest, PopSpLeavesThePoppedValue) {
  load({0x5C});  // pop sp
  mem.write16(kStackSeg, kStackTop, 0x0444);
  step();
  EXPECT_EQ(regs.sp(), 0x0444);
}

TEST_F(StackTest, PushfReadsHighBitsAsOnes) {
  load({0x9C});  // pushf
  regs.flags = 0x0002 | flag::CF;
  step();
  EXPECT_EQ(stackWord(0), 0xF003);
}

TEST_F(StackTest, PopfCannotClearFixedBits) {
  load({0x9D});  // popf
  mem.write16(kStackSeg, kStackTop, 0x0000);
  step();
  EXPECT_EQ(regs.flags, 0xF002);
  load({0x9D});
  mem.write16(kStackSeg, kStackTop + 2, 0xFEFF);
  step();
  EXPECT_EQ(regs.flags, 0xFED7);
}

}  // namespace
}  // namespace rts86::host::test
