// Fused instruction pairs: each program holds a pair the decoder fuses (checked on the
// block it decodes), and runs whole (the fused handler), one instruction at a time (each
// instruction's own handler) and cut by the budget after every one of its instructions;
// all end alike: the same registers, flags, stack and data, the same count of
// instructions, and each cut at the IP stepping reached. The pairs run at the edges: a
// stack pointer that wraps, a word at offset FFFFh, a push that stores into the code of
// the pair itself, every condition of a jump after a compare, a jump inside its block and
// going back to the block's start, and a carry into an ADC and the operation of a load or
// of a pop with each of the flags liveness leaves them.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/cpu/CpuCore.h"
#include "host/cpu/DecodedFusion.h"
#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

constexpr uint16_t kDataStart = 0x0100;  // DS:0100h-010Fh hold kData
constexpr std::array<uint8_t, 16> kData = {0x00, 0x02, 0x80, 0xFF, 0x07, 0x00, 0x03, 0x00,
                                           0x10, 0x80, 0x01, 0x00, 0xFF, 0x7F, 0x00, 0x01};

struct PairCase {
  std::string name;
  std::vector<uint8_t> code;  // halts
  unsigned blockAt = 0;       // the offset from 0100h of the block that holds the pair
  unsigned entry = 0;         // the pair's first entry in that block
  uint16_t sp = kStackTop;
  bool stackInCode = false;  // SS = CS: a push may store into the code
};

void prepare(Cpu& target, AddressSpace& space, const PairCase& k) {
  for (size_t i = 0; i < k.code.size(); ++i) {
    space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), k.code[i]);
  }
  for (size_t i = 0; i < kData.size(); ++i) {
    space.write8(kDataSeg, static_cast<uint16_t>(kDataStart + i), kData[i]);
  }
  space.write16(kDataSeg, 0xFFFF, 0x1234);  // a word at the segment's end (wraps to DS:0000)
  // Words to pop: BP, then a return address to the HLT at 0102h, at the stack's start
  // and at the top of SS, where they wrap.
  space.write16(kStackSeg, kStackTop, 0x0106);
  space.write16(kStackSeg, kStackTop + 2, 0x0102);
  space.write16(kStackSeg, 0xFFFC, 0x1111);
  space.write16(kStackSeg, 0xFFFE, 0x0102);
  space.write16(kStackSeg, 0x0000, 0x0102);
  Registers& r = target.regs();
  r.cs() = kCodeSeg;
  r.ip = kCodeStart;
  r.ss() = k.stackInCode ? kCodeSeg : kStackSeg;
  r.sp() = k.sp;
  r.ds() = kDataSeg;
  r.es() = kExtraSeg;
  r.ax() = 7;
  r.bx() = 3;
  r.cx() = 2;
  r.dx() = 0;
  r.bp() = 0x4040;
  r.si() = 0xFFFF;
  r.di() = 0;
  r.flags = 0xF002;
}

struct End {
  std::vector<uint16_t> ips;  // after each instruction, when stepping
  uint64_t instructions = 0;
  Registers regs;
  std::vector<uint8_t> stack;  // the 64 bytes around the stack's start
  std::vector<uint8_t> data;
};

End endOf(Cpu& cpu, AddressSpace& space, uint64_t instructions) {
  End e;
  e.instructions = instructions;
  e.regs = cpu.regs();
  for (int i = -32; i < 32; ++i) {
    e.stack.push_back(space.read8(cpu.regs().ss(), static_cast<uint16_t>(kStackTop + i)));
  }
  for (uint16_t i = 0; i < kData.size(); ++i)
    e.data.push_back(space.read8(kDataSeg, kDataStart + i));
  e.data.push_back(space.read8(kDataSeg, 0));
  return e;
}

End stepToHalt(const PairCase& k) {
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, k);
  std::vector<uint16_t> ips;
  uint64_t n = 0;
  for (int i = 0; i < 2000; ++i) {
    const RunResult r = cpu.run(1);
    n += r.instructions;
    if (r.reason == StopReason::Halted) break;
    ips.push_back(cpu.regs().ip);
  }
  End e = endOf(cpu, space, n);
  e.ips = ips;
  return e;
}

void expectSameEnd(const End& got, const End& want) {
  EXPECT_EQ(got.instructions, want.instructions);
  EXPECT_EQ(got.regs.word, want.regs.word);
  EXPECT_EQ(got.regs.seg, want.regs.seg);
  EXPECT_EQ(got.regs.flags, want.regs.flags);
  EXPECT_EQ(got.stack, want.stack);
  EXPECT_EQ(got.data, want.data);
}

class FusedPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(FusedPairTest, PairIsFused) {
  const PairCase& k = GetParam();
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, k);
  CpuCore core{space, cpu};
  core.regs = cpu.regs();
  const auto ip = static_cast<uint16_t>(kCodeStart + k.blockAt);
  const Block* b = decodeBlock(core, AddressSpace::linear(kCodeSeg, ip), ip);
  ASSERT_NE(b->exact, nullptr);
  ASSERT_LT(k.entry + 1, b->count);
  EXPECT_NE(b->entries()[k.entry].fn, b->exact[k.entry]);
}

void expectWholeRunAsStepping(const PairCase& k) {
  const End stepped = stepToHalt(k);
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, k);
  const RunResult r = cpu.run(2000);
  ASSERT_EQ(r.reason, StopReason::Halted);
  expectSameEnd(endOf(cpu, space, r.instructions), stepped);
}

void expectEveryBudgetCutAsStepping(const PairCase& k) {
  const End stepped = stepToHalt(k);
  for (size_t n = 1; n <= stepped.ips.size(); ++n) {
    SCOPED_TRACE(n);
    AddressSpace space;
    Cpu cpu{space};
    prepare(cpu, space, k);
    const RunResult first = cpu.run(n);
    ASSERT_EQ(first.reason, StopReason::BudgetExhausted);
    EXPECT_EQ(first.instructions, n);
    EXPECT_EQ(cpu.regs().ip, stepped.ips[n - 1]);
    const RunResult rest = cpu.run(2000);
    ASSERT_EQ(rest.reason, StopReason::Halted);
    expectSameEnd(endOf(cpu, space, first.instructions + rest.instructions), stepped);
  }
}

TEST_P(FusedPairTest, WholeRunEndsAsStepping) {
  expectWholeRunAsStepping(GetParam());
}

TEST_P(FusedPairTest, EveryBudgetCutResumesExactly) {
  expectEveryBudgetCutAsStepping(GetParam());
}

// Neighbours shaped like a fused pair that the decoder must leave apart, or fuse only as
// what they are: an operation that reads CF (no ADD or SUB), NOT (which sets no flag, and
// is no TEST), a carry chain of two sizes or into a memory operand, a load before a byte
// operation, a pop before an operation on another register. Each runs as stepping does.
class NeighbourPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(NeighbourPairTest, WholeRunEndsAsStepping) {
  expectWholeRunAsStepping(GetParam());
}

TEST_P(NeighbourPairTest, EveryBudgetCutResumesExactly) {
  expectEveryBudgetCutAsStepping(GetParam());
}

std::vector<PairCase> fixedCases() {
  return {
      // cmp ax, 2; jb +1; inc dx; hlt (not taken: the side exit's fall-through)
      {"CompareImmediateThenSideExit", {0x3D, 0x02, 0x00, 0x72, 0x01, 0x42, 0xF4}},
      // cmp ax, 9; jb +1; inc dx; hlt (taken)
      {"CompareImmediateSideExitTaken", {0x3D, 0x09, 0x00, 0x72, 0x01, 0x42, 0xF4}},
      // cmp ax, bx (3Bh: the reg operand first); jg +1; inc dx; hlt
      {"CompareRegisterWithRm", {0x3B, 0xC3, 0x7F, 0x01, 0x42, 0xF4}},
      // L: inc ax; dec cx; jnz L; hlt (back to the start, inside the block)
      {"DecrementLoopingBackInside", {0x40, 0x49, 0x75, 0xFC, 0xF4}, 0, 1},
      // L: add si, bx; jc +5; cmp si, 20; jb L; hlt (the sieve's strike loop: ADD and JC, CMP
      // and JB back to the start; SI from FFFFh carries at once)
      {"AddCarryThenCompareLoop", {0x01, 0xDE, 0x72, 0x05, 0x83, 0xFE, 0x14, 0x72, 0xF7, 0xF4}},
      // xor si, si; L: add si, bx; jc +5; cmp si, 20; jb L; hlt
      {"CompareLoopingBack",
       {0x31, 0xF6, 0x01, 0xDE, 0x72, 0x05, 0x83, 0xFE, 0x14, 0x72, 0xF7, 0xF4},
       2,
       2},
      // The reg operand the destination (03h, 2Bh, 0Bh): the result goes to it, not to rm.
      // add ax, bx; jnz +1; inc dx; hlt
      {"AddRegisterFirst", {0x03, 0xC3, 0x75, 0x01, 0x42, 0xF4}},
      // sub cx, ax (2 - 7 borrows); jc +1; inc dx; hlt
      {"SubtractRegisterFirst", {0x2B, 0xC8, 0x72, 0x01, 0x42, 0xF4}},
      // or bx, ax; jpo +1; inc dx; hlt
      {"OrRegisterFirst", {0x0B, 0xD8, 0x7B, 0x01, 0x42, 0xF4}},
      // sub ax, 7; jz +1; inc dx; hlt
      {"SubtractToZero", {0x83, 0xE8, 0x07, 0x74, 0x01, 0x42, 0xF4}},
      // test al, 1 (A8h); jnz +1; inc dx; hlt
      {"TestAccumulator", {0xA8, 0x01, 0x75, 0x01, 0x42, 0xF4}},
      // test cx, cx; js +1; inc dx; hlt
      {"TestRegisters", {0x85, 0xC9, 0x78, 0x01, 0x42, 0xF4}},
      // or si, si; jns +1; inc dx; hlt
      {"OrItself", {0x09, 0xF6, 0x79, 0x01, 0x42, 0xF4}},
      // and bl, 2; jpe +1; inc dx; hlt (byte, PF)
      {"AndByteParity", {0x80, 0xE3, 0x02, 0x7A, 0x01, 0x42, 0xF4}},
      // xor ax, bx; jo +1; inc dx; hlt
      {"XorOverflowClear", {0x31, 0xD8, 0x70, 0x01, 0x42, 0xF4}},
      // cmp al, 7 (3Ch); jbe +1; inc dx; hlt
      {"CompareAccumulatorByte", {0x3C, 0x07, 0x76, 0x01, 0x42, 0xF4}},
      // dec cl (FEh /1); jnz +1; inc dx; hlt
      {"DecrementByte", {0xFE, 0xC9, 0x75, 0x01, 0x42, 0xF4}},
      // inc si (FFFFh to 0: ZF, CF kept); jz +1; inc dx; hlt
      {"IncrementWrapsToZero", {0x46, 0x74, 0x01, 0x42, 0xF4}},
      // mov bp, 0F0h; cmp word [bp+10h], 7 (SS:0100h); jnz +1; inc dx; hlt
      {"CompareFrameWord",
       {0xBD, 0xF0, 0x00, 0x83, 0x7E, 0x10, 0x07, 0x75, 0x01, 0x42, 0xF4},
       0,
       1},
      // cmp byte [bx+0100h], 0FFh (DS:0103h); je +1; inc dx; hlt
      {"CompareByteAtBx", {0x80, 0xBF, 0x00, 0x01, 0xFF, 0x74, 0x01, 0x42, 0xF4}},
      // cmp word [0FFFFh], 0034h (its high byte from DS:0000h); jz +1; inc dx; hlt
      {"CompareWordAtSegmentEnd", {0x83, 0x3E, 0xFF, 0xFF, 0x34, 0x74, 0x01, 0x42, 0xF4}},
      // test byte [0102h], 7Fh (80h: no bit in common); jz +1; inc dx; hlt
      {"TestDirectByte", {0xF6, 0x06, 0x02, 0x01, 0x7F, 0x74, 0x01, 0x42, 0xF4}},
      // mov bp, 0FF0h; test byte [bp+12h], 1 (SS:1002h, 02h); jnz +1; inc dx; hlt
      {"TestFrameByte", {0xBD, 0xF0, 0x0F, 0xF6, 0x46, 0x12, 0x01, 0x75, 0x01, 0x42, 0xF4}, 0, 1},
      // cmp ax, [0104h]; jl +1; inc dx; hlt
      {"CompareWithDirectWord", {0x3B, 0x06, 0x04, 0x01, 0x7C, 0x01, 0x42, 0xF4}},
      // mov bx, 100h; cmp byte es:[bx+0100h], 0 (a segment prefix); je +1; inc dx; hlt
      {"CompareWithSegmentPrefix",
       {0xBB, 0x00, 0x01, 0x26, 0x80, 0xBF, 0x00, 0x01, 0x00, 0x74, 0x01, 0x42, 0xF4},
       0,
       1},
      // mov ax, 0FFF0h; mov bx, 20h; add ax, bx (carries); adc dx, cx; pushf; pop si; hlt
      {"AddCarriedIntoAdc",
       {0xB8, 0xF0, 0xFF, 0xBB, 0x20, 0x00, 0x01, 0xD8, 0x11, 0xCA, 0x9C, 0x5E, 0xF4},
       0,
       2},
      // the same with the reg operand first (03h, 13h): add ax, bx; adc dx, cx
      {"AddCarriedIntoAdcRegisterFirst",
       {0xB8, 0xF0, 0xFF, 0xBB, 0x20, 0x00, 0x03, 0xC3, 0x13, 0xD1, 0x9C, 0x5E, 0xF4},
       0,
       2},
      // mov ax, 1; sub ax, bx (borrows); sbb dx, 0; pushf; pop si; hlt
      {"SubBorrowedIntoSbb",
       {0xB8, 0x01, 0x00, 0x29, 0xD8, 0x83, 0xDA, 0x00, 0x9C, 0x5E, 0xF4},
       0,
       1},
      // mov al, 0F0h; mov dl, 20h; add dl, al; adc dh, 0; pushf; pop si; hlt (bytes)
      {"ByteSumIntoHighByte",
       {0xB0, 0xF0, 0xB2, 0x20, 0x00, 0xC2, 0x80, 0xD6, 0x00, 0x9C, 0x5E, 0xF4},
       0,
       2},
      // add ax, 0FFFFh (05h, carries); adc dx, bx; xor si, si (the ADC's flags unread); hlt
      {"AccumulatorIntoAdcWithoutFlags", {0x05, 0xFF, 0xFF, 0x11, 0xDA, 0x31, 0xF6, 0xF4}},
      // mov ax, 0FFF0h; mov bx, 20h; mov dx, 0FFFFh; add ax, bx; adc dx, bx (carries again);
      // inc cx; adc si, 0 (the ADC's CF alone read)
      {"AdcWithCarryAloneRead",
       {0xB8, 0xF0, 0xFF, 0xBB, 0x20, 0x00, 0xBA, 0xFF, 0xFF, 0x01, 0xD8, 0x11, 0xDA, 0x41, 0x83,
        0xD6, 0x00, 0xF4},
       0,
       3},
      // mov ax, [0104h]; sub ax, 7 (to 0); pushf; pop si; hlt
      {"LoadThenSubtract", {0x8B, 0x06, 0x04, 0x01, 0x83, 0xE8, 0x07, 0x9C, 0x5E, 0xF4}},
      // mov ax, [0104h]; sub bx, 7 (the operation on another register than the one loaded);
      // pushf; pop si; hlt
      {"LoadThenSubtractFromAnother", {0x8B, 0x06, 0x04, 0x01, 0x83, 0xEB, 0x07, 0x9C, 0x5E, 0xF4}},
      // mov bx, [0100h]; cmp bx, cx; pushf; pop si; hlt
      {"LoadThenCompare", {0x8B, 0x1E, 0x00, 0x01, 0x39, 0xCB, 0x9C, 0x5E, 0xF4}},
      // mov bp, 0FF0h; mov dx, [bp+10h] (SS:1000h); add dx, bx; xor si, si (the ADD's flags
      // unread); hlt
      {"LoadFrameThenAddWithoutFlags",
       {0xBD, 0xF0, 0x0F, 0x8B, 0x56, 0x10, 0x01, 0xDA, 0x31, 0xF6, 0xF4},
       0,
       1},
      // mov ax, [0104h]; sub ax, bx (2Bh); inc cx; adc si, 0 (the SUB's CF alone read); hlt
      {"LoadThenSubtractCarryAloneRead",
       {0x8B, 0x06, 0x04, 0x01, 0x2B, 0xC3, 0x41, 0x83, 0xD6, 0x00, 0xF4}},
      // mov ax, es:[0FFFFh] (a segment prefix, the word's high byte from ES:0000h); add ax, 5;
      // pushf; pop si; hlt
      {"LoadWithSegmentPrefixAtSegmentEnd",
       {0x26, 0x8B, 0x06, 0xFF, 0xFF, 0x83, 0xC0, 0x05, 0x9C, 0x5E, 0xF4}},
      // pop dx (0106h); add ax, dx; pushf; pop si; hlt
      {"PopThenAdd", {0x5A, 0x01, 0xD0, 0x9C, 0x5E, 0xF4}},
      // pop cx; cmp bx, cx (3Bh: the popped register the rm operand); pushf; pop si; hlt
      {"PopThenCompareRegisterFirst", {0x59, 0x3B, 0xD9, 0x9C, 0x5E, 0xF4}},
      // pop ax; sub ax, ax (the register popped both operands); pushf; pop si; hlt
      {"PopThenSubtractFromItself", {0x58, 0x29, 0xC0, 0x9C, 0x5E, 0xF4}},
      // pop bx; sub ax, bx with SP FFFFh: the word's high byte from SS:0000h; pushf; pop si;
      // hlt
      {"PopAcrossTheWrapThenSubtract", {0x5B, 0x29, 0xD8, 0x9C, 0x5E, 0xF4}, 0, 0, 0xFFFF},
      // pop di; xor ax, di; xor si, si (the XOR's flags unread); hlt
      {"PopThenXorWithoutFlags", {0x5F, 0x31, 0xF8, 0x31, 0xF6, 0xF4}},
      // pop dx; sub ax, dx (borrows); inc cx; adc si, 0 (the SUB's CF alone read); hlt
      {"PopThenSubtractCarryAloneRead", {0x5A, 0x29, 0xD0, 0x41, 0x83, 0xD6, 0x00, 0xF4}},
      // push bp; mov bp, sp (89h E5h); mov ax, [bp+2]; pop bp; hlt
      {"PushFrame", {0x55, 0x89, 0xE5, 0x8B, 0x46, 0x02, 0x5D, 0xF4}},
      // push bp; mov bp, sp (8Bh ECh); pop bp; hlt, with SP 0 (the push goes to FFFEh)
      {"PushFrameFromStackTopZero", {0x55, 0x8B, 0xEC, 0x5D, 0xF4}, 0, 0, 0x0000},
      // push bp; mov bp, sp; hlt, with SP 1 (the word wraps inside SS)
      {"PushFrameAcrossTheWrap", {0x55, 0x89, 0xE5, 0xF4}, 0, 0, 0x0001},
      // push bp; mov bp, sp; hlt with the stack in the code, SP at 0103h: the push stores
      // 4040h ("inc ax; inc ax") over the MOV, which then does not run
      {"PushFrameStoresIntoTheMove", {0x55, 0x89, 0xE5, 0xF4}, 0, 0, 0x0103, true},
      // The frame's set-up with the load after it, the three run as one: push bp; mov bp,
      // sp; mov ax, [bp+4] (the word above the pushed one); pop bp; hlt
      {"PushFrameThenLoad", {0x55, 0x89, 0xE5, 0x8B, 0x46, 0x04, 0x5D, 0xF4}},
      // ... mov bx, [bp+2] with SP 0: BP FFFEh, the offset wraps to 0000h
      {"PushFrameThenLoadAcrossTheWrap",
       {0x55, 0x89, 0xE5, 0x8B, 0x5E, 0x02, 0x5D, 0xF4},
       0,
       0,
       0x0000},
      // ... mov cx, [bp+1] with SP 0: the word at SS:FFFFh, its high byte from SS:0000h
      {"PushFrameThenLoadAtTheSegmentEnd",
       {0x55, 0x89, 0xE5, 0x8B, 0x4E, 0x01, 0x5D, 0xF4},
       0,
       0,
       0x0000},
      // ... mov ax, [bp-0FFEh] (a 16-bit displacement: SS:0000h)
      {"PushFrameThenLoadFarBelow", {0x55, 0x89, 0xE5, 0x8B, 0x86, 0x02, 0xF0, 0x5D, 0xF4}},
      // push bp; mov bp, sp; mov bp, [bp+0] (BP loaded back from the word just pushed); hlt
      {"PushFrameThenLoadIntoBp", {0x55, 0x8B, 0xEC, 0x8B, 0x6E, 0x00, 0xF4}},
      // push bp; mov bp, sp; mov ax, [bp+2]; hlt, SP at 0103h: the push stores over the
      // MOV BP, SP, and neither MOV runs as decoded
      {"PushFrameStoresIntoTheMoveBeforeTheLoad",
       {0x55, 0x89, 0xE5, 0x8B, 0x46, 0x02, 0xF4},
       0,
       0,
       0x0103,
       true},
      // push bp; mov bp, sp; mov ax, [bp+4]; add ax, bx; pop bp; hlt: the load goes with the
      // ADD, the frame's set-up stays a pair
      {"PushFrameThenLoadTakenByItsOperation",
       {0x55, 0x89, 0xE5, 0x8B, 0x46, 0x04, 0x01, 0xD8, 0x5D, 0xF4}},
      // call F (ahead); hlt; F: push bp; mov bp, sp; pop bp; ret 2 (the stack keeps 0102h)
      {"PopFrameReturnReleasing",
       {0xE8, 0x01, 0x00, 0xF4, 0x55, 0x89, 0xE5, 0x5D, 0xC2, 0x02, 0x00},
       4,
       2},
      // pop bp; ret (from the words at SS:1000h: BP 0106h, back to 0102h); ... 0102h: hlt
      {"PopFrameReturnPlain", {0x5D, 0xC3, 0xF4}},
      // pop bp; ret, SP FFFEh: BP from SS:FFFEh, the return address from SS:0000h
      {"PopFrameReturnAcrossTheWrap", {0x5D, 0xC3, 0xF4}, 0, 0, 0xFFFE},
      // pop bp; ret with SP FFFCh: both words just below the wrap
      {"PopFrameReturnAtTheTop", {0x5D, 0xC3, 0xF4}, 0, 0, 0xFFFC},
      // push ax; call F; hlt; F: pop cx; pop dx; push cx; ret
      {"PushThenCall", {0x50, 0xE8, 0x01, 0x00, 0xF4, 0x59, 0x5A, 0x51, 0xC3}},
      // push 1234h; call F; hlt; F: ret 2
      {"PushImmediateThenCall", {0x68, 0x34, 0x12, 0xE8, 0x01, 0x00, 0xF4, 0xC2, 0x02, 0x00}},
      // push byte -2 (6Ah); call F; hlt; F: ret 2, with SP 2 (the return address wraps)
      {"PushByteThenCallAcrossTheWrap",
       {0x6A, 0xFE, 0xE8, 0x01, 0x00, 0xF4, 0xC2, 0x02, 0x00},
       0,
       0,
       0x0002},
      // push di; call F; hlt; F: ret 2, with SP 0 (both words below the wrap, FFFCh)
      {"PushThenCallFromStackTopZero",
       {0x57, 0xE8, 0x01, 0x00, 0xF4, 0xC2, 0x02, 0x00},
       0,
       0,
       0x0000},
      // push bp; call F; hlt; hlt; F: ret 2, the stack in the code at 0103h: the push stores
      // "inc ax; inc ax" over the CALL's first two bytes, which leave "add ah, dh" (00h F4h)
      // before the second HLT, so the CALL does not run
      {"PushStoresIntoTheCall",
       {0x55, 0xE8, 0x02, 0x00, 0xF4, 0xF4, 0xC2, 0x02, 0x00},
       0,
       0,
       0x0103,
       true},
      // the same from SP 0102h: only the pushed word reaches the code, over the PUSH and the
      // CALL's first byte ("inc ax", then "add al, [bx+si]" before a HLT); the return
      // address, which the CALL does not push, would go below the code
      {"PushedWordAloneStoresIntoTheCall",
       {0x55, 0xE8, 0x02, 0x00, 0xF4, 0xF4, 0xC2, 0x02, 0x00},
       0,
       0,
       0x0102,
       true},
      // call F; hlt; F: dec cx; jz R; push ax; call F (back to its block's start); pop dx;
      // R: ret: with CX 2 the CALL inside F runs once, the second F returns at once
      {"PushThenCallBackToTheBlockStart",
       {0xE8, 0x01, 0x00, 0xF4, 0x49, 0x74, 0x05, 0x50, 0xE8, 0xF9, 0xFF, 0x5A, 0xC3},
       4,
       2},
      // the same with SP 3: the first CALL pushes at 0001h, F's PUSH wraps at FFFFh (the pair
      // then runs apart), the CALL back pushes at FFFDh
      {"PushWrapsThenCallBack",
       {0xE8, 0x01, 0x00, 0xF4, 0x49, 0x74, 0x05, 0x50, 0xE8, 0xF9, 0xFF, 0x5A, 0xC3},
       4,
       2,
       0x0003},
      // the same with SP 5: F's PUSH goes to 0001h, the CALL back's push wraps at FFFFh
      {"PushThenCallBackWraps",
       {0xE8, 0x01, 0x00, 0xF4, 0x49, 0x74, 0x05, 0x50, 0xE8, 0xF9, 0xFF, 0x5A, 0xC3},
       4,
       2,
       0x0005},
      // mov ax, 0F4F4h; call F; (0106h:) four bytes the stack takes; F (010Ah): dec cx; jz R;
      // push ax; call F; pop dx; R: ret, the stack in the code from SP 010Ah: the CALL back
      // pushes its return address over the first CALL's bytes (decoded), which drops F's
      // block too; F runs again decoded anew, and the last RET goes to the AX pushed at
      // 0106h ("hlt; hlt")
      {"CallBackStoresIntoDecodedCode",
       {0xB8, 0xF4, 0xF4, 0xE8, 0x04, 0x00, 0xF4, 0xF4, 0xF4, 0xF4, 0x49, 0x74, 0x05, 0x50, 0xE8,
        0xF9, 0xFF, 0x5A, 0xC3},
       10,
       2,
       0x010A,
       true},
      // jmp +1; hlt; (0103h:) cmp ax, 9; jb E; inc dx; hlt; E: pop bp; ret: taken, the
      // epilogue run by the pair (BP 0106h, back to the HLT at 0102h)
      {"CompareSideExitToEpilogue",
       {0xEB, 0x01, 0xF4, 0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC3},
       3},
      // the same, E: pop bp; ret 4
      {"CompareSideExitToEpilogueReleasing",
       {0xEB, 0x01, 0xF4, 0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC2, 0x04, 0x00},
       3},
      // the same with cmp ax, 2: not taken
      {"CompareSideExitToEpilogueNotTaken",
       {0xEB, 0x01, 0xF4, 0x3D, 0x02, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC2, 0x04, 0x00},
       3},
      // the same with SP FFFEh: the epilogue's words wrap inside SS
      {"CompareSideExitToEpilogueAcrossTheWrap",
       {0xEB, 0x01, 0xF4, 0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC3},
       3,
       0,
       0xFFFE},
      // jmp +1; hlt; (0103h:) X: dec ax; cmp ax, 6; jb E; mov byte [cs:0116h], 4; jmp X;
      // nop x3; E (0114h): pop bp; ret 2: the first turn rewrites the epilogue the block was
      // decoded with to ret 4, the second takes the jump to it
      {"EpilogueRewrittenBeforeItsSideExit",
       {0xEB, 0x01, 0xF4, 0x48, 0x3D, 0x06, 0x00, 0x72, 0x0B, 0x2E, 0xC6, 0x06,
        0x16, 0x01, 0x04, 0xEB, 0xF2, 0x90, 0x90, 0x90, 0x5D, 0xC2, 0x02, 0x00},
       3,
       1},
      // jmp +1; hlt; (0103h:) mov byte [cs:0112h], 4; cmp ax, 9; jb E; inc dx; hlt;
      // E (0110h): pop bp; ret 2: the block rewrites its own side exit's epilogue first
      {"EpilogueRewrittenInItsBlock",
       {0xEB, 0x01, 0xF4, 0x2E, 0xC6, 0x06, 0x12, 0x01, 0x04, 0x3D,
        0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC2, 0x02, 0x00},
       3,
       1},
  };
}

// cmp ax, bx with AX and BX set first, then each condition, for operands at its edges.
std::vector<PairCase> conditionCases() {
  constexpr std::array<std::array<uint16_t, 2>, 6> kOperands = {
      {{7, 3}, {3, 7}, {7, 7}, {0x8000, 1}, {0x7FFF, 0xFFFF}, {0x0010, 0x0001}}};
  std::vector<PairCase> cases;
  for (unsigned n = 0; n < 16; ++n) {
    for (unsigned i = 0; i < kOperands.size(); ++i) {
      const uint16_t a = kOperands[i][0];
      const uint16_t b = kOperands[i][1];
      char name[32];
      std::snprintf(name, sizeof name, "Jcc%Xh_Operands%u", 0x70 + n, i);
      // mov ax, a; mov bx, b; cmp ax, bx; jcc +1; inc dx; pushf; pop si; hlt
      cases.push_back({name,
                       {0xB8, static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), 0xBB,
                        static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8), 0x39, 0xD8,
                        static_cast<uint8_t>(0x70 + n), 0x01, 0x42, 0x9C, 0x5E, 0xF4},
                       0,
                       2});
    }
  }
  return cases;
}

std::vector<PairCase> neighbourCases() {
  return {
      // stc; adc ax, bx; jc +1; inc dx; pushf; pop si; hlt
      {"AdcThenJump", {0xF9, 0x11, 0xD8, 0x72, 0x01, 0x42, 0x9C, 0x5E, 0xF4}},
      // stc; sbb ax, 7 (7 - 7 - 1: not zero); jz +1; inc dx; pushf; pop si; hlt
      {"SbbThenJump", {0xF9, 0x83, 0xD8, 0x07, 0x74, 0x01, 0x42, 0x9C, 0x5E, 0xF4}},
      // cmp ax, bx (ZF clear); not ax; jz +1; inc dx; hlt
      {"NotThenJump", {0x39, 0xD8, 0xF7, 0xD0, 0x74, 0x01, 0x42, 0xF4}},
      // mov al, 0F0h; mov bl, 20h; mov dx, 0FFh; add al, bl (carries); adc dx, cx (a word:
      // DH takes the carry out of DL); pushf; pop si; hlt
      {"ByteSumCarriedIntoWord",
       {0xB0, 0xF0, 0xB3, 0x20, 0xBA, 0xFF, 0x00, 0x00, 0xD8, 0x11, 0xCA, 0x9C, 0x5E, 0xF4}},
      // mov ax, 0FFF0h; mov bx, 20h; add ax, bx (carries); adc dx, [0104h]; pushf; pop si;
      // hlt
      {"SumCarriedIntoMemoryOperand",
       {0xB8, 0xF0, 0xFF, 0xBB, 0x20, 0x00, 0x01, 0xD8, 0x13, 0x16, 0x04, 0x01, 0x9C, 0x5E, 0xF4}},
      // mov cl, 0FFh; mov ax, [0104h]; add bl, cl (a byte: carries out of BL); pushf; pop si;
      // hlt
      {"LoadThenByteAdd", {0xB1, 0xFF, 0x8B, 0x06, 0x04, 0x01, 0x00, 0xCB, 0x9C, 0x5E, 0xF4}},
      // pop cx; add ax, bx (not the register popped); pushf; pop si; hlt
      {"PopThenAddAnother", {0x59, 0x01, 0xD8, 0x9C, 0x5E, 0xF4}},
  };
}

struct PairName {
  std::string operator()(const ::testing::TestParamInfo<PairCase>& i) const { return i.param.name; }
};

INSTANTIATE_TEST_SUITE_P(Pairs, FusedPairTest, ::testing::ValuesIn(fixedCases()), PairName());
INSTANTIATE_TEST_SUITE_P(Conditions, FusedPairTest, ::testing::ValuesIn(conditionCases()),
                         PairName());
INSTANTIATE_TEST_SUITE_P(Neighbours, NeighbourPairTest, ::testing::ValuesIn(neighbourCases()),
                         PairName());

// A compare and its side exit to a frame's epilogue take the handler that runs the
// epilogue, only where the target holds one.
TEST(FusedEpilogueTest, SideExitToAnEpilogueRunsIt) {
  const struct {
    std::vector<uint8_t> code;  // at 0100h: cmp ax, 9; jb +2; inc dx; hlt; then the target
    bool runsEpilogue;
  } kCases[] = {
      {{0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC3}, true},
      {{0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC2, 0xFE, 0x01}, true},
      {{0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC2, 0x03, 0x00}, false},  // odd
      {{0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5D, 0xC2, 0x00, 0x02}, false},  // 512
      {{0x3D, 0x09, 0x00, 0x72, 0x02, 0x42, 0xF4, 0x5B, 0xC3}, false},              // pop bx
  };
  const DecodedFn toEpilogue = aluJumpHandler(
      {FusedAlu::Cmp, AluShape::RmImm, true, kRegisterForm, 2, JumpPlace::InsideToEpilogue});
  const DecodedFn inside =
      aluJumpHandler({FusedAlu::Cmp, AluShape::RmImm, true, kRegisterForm, 2, JumpPlace::Inside});
  ASSERT_NE(toEpilogue, nullptr);
  for (const auto& k : kCases) {
    AddressSpace space;
    Cpu cpu{space};
    for (size_t i = 0; i < k.code.size(); ++i) {
      space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), k.code[i]);
    }
    CpuCore core{space, cpu};
    const Block* b = decodeBlock(core, AddressSpace::linear(kCodeSeg, kCodeStart), kCodeStart);
    EXPECT_EQ(b->entries()[0].fn, k.runsEpilogue ? toEpilogue : inside);
  }
}

// The epilogue runs with its side exit only where the budget holds both of its
// instructions; otherwise the run ends where stepping ends. 0100h: cmp ax, 9; jb E; hlt,
// a block of three, its jump second to last; E: pop bp; ret (to the HLT). Each budget
// up to the HLT ends as that many steps do.
TEST(FusedEpilogueTest, EveryBudgetEndsWhereSteppingDoes) {
  const std::vector<uint8_t> code = {0x3D, 0x09, 0x00, 0x72, 0x01, 0xF4, 0x5D, 0xC3};
  auto prepare = [&](AddressSpace& space, Cpu& cpu) {
    for (size_t i = 0; i < code.size(); ++i) {
      space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), code[i]);
    }
    space.write16(kStackSeg, kStackTop, 0x1234);
    space.write16(kStackSeg, kStackTop + 2, kCodeStart + 5);
    Registers& r = cpu.regs();
    r.cs() = kCodeSeg;
    r.ip = kCodeStart;
    r.ss() = kStackSeg;
    r.sp() = kStackTop;
    r.ax() = 7;
  };
  for (uint64_t budget = 1; budget <= 4; ++budget) {
    SCOPED_TRACE(budget);
    AddressSpace wholeSpace;
    Cpu whole{wholeSpace};
    prepare(wholeSpace, whole);
    AddressSpace stepSpace;
    Cpu stepped{stepSpace};
    prepare(stepSpace, stepped);
    const RunResult w = whole.run(budget);
    for (uint64_t i = 0; i < budget; ++i) stepped.run(1);
    EXPECT_EQ(w.instructions, budget);
    EXPECT_EQ(whole.regs().ip, stepped.regs().ip);
    EXPECT_EQ(whole.regs().sp(), stepped.regs().sp());
    EXPECT_EQ(whole.regs().bp(), stepped.regs().bp());
  }
}

// A block decoded at IP 0103h, with a side exit to an epilogue (pop bp; ret), is reached
// again from another CS:IP at the same linear address, from which the jump's target wraps
// inside CS to another linear address, which holds inc si; hlt: that is what runs there.
TEST(FusedEpilogueTest, ATargetThatWrapsFromAnotherIpIsNotTheEpilogue) {
  const struct {
    const char* name;
    uint16_t seg;
    uint8_t jump;  // jb's displacement from 0108h
    uint16_t epilogueAt;
    uint16_t otherSeg;  // 0103h in seg is otherIp there
    uint16_t otherIp;
    uint16_t wrappedAt;  // the target from otherIp
  } kCases[] = {
      // Back (-15h): from IP 0003h the target wraps below 0 to FFF3h.
      {"back", kCodeSeg, 0xEB, 0x00F3, kCodeSeg + 0x10, 0x0003, 0xFFF3},
      // Ahead (+30h): from IP FFE3h the target wraps past FFFFh to 0018h.
      {"ahead", 0x6000, 0x30, 0x0138, 0x6000 - 0x0FEE, 0xFFE3, 0x0018},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    AddressSpace space;
    Cpu cpu{space};
    // 0102h: hlt; cmp ax, 9; jb epilogueAt; hlt
    const std::vector<uint8_t> code = {0xF4, 0x3D, 0x09, 0x00, 0x72, k.jump, 0xF4};
    for (size_t i = 0; i < code.size(); ++i) {
      space.write8(k.seg, static_cast<uint16_t>(0x0102 + i), code[i]);
    }
    space.write8(k.seg, k.epilogueAt, 0x5D);
    space.write8(k.seg, static_cast<uint16_t>(k.epilogueAt + 1), 0xC3);
    space.write8(k.otherSeg, k.wrappedAt, 0x46);                             // inc si
    space.write8(k.otherSeg, static_cast<uint16_t>(k.wrappedAt + 1), 0xF4);  // hlt
    space.write16(kStackSeg, kStackTop, 0x0106);
    space.write16(kStackSeg, kStackTop + 2, 0x0102);
    Registers& r = cpu.regs();
    r.ss() = kStackSeg;
    r.sp() = kStackTop;
    r.ax() = 7;
    r.cs() = k.seg;
    r.ip = 0x0103;
    ASSERT_EQ(cpu.run(100).reason, StopReason::Halted);
    EXPECT_EQ(r.ip, 0x0103);  // after the HLT at 0102h, back from the epilogue
    EXPECT_EQ(r.bp(), 0x0106);
    r.cs() = k.otherSeg;
    r.ip = k.otherIp;
    const RunResult second = cpu.run(100);
    ASSERT_EQ(second.reason, StopReason::Halted);
    EXPECT_EQ(second.ip, k.wrappedAt + 1);  // the HLT
    EXPECT_EQ(r.si(), 1);
    EXPECT_EQ(r.sp(), kStackTop + 4);
  }
}

// While TF is set each instruction of a pair traps on its own, also where the pair's
// block was decoded (and fused) before.
class FusedPairTrapTest : public CpuFixture {};

TEST_F(FusedPairTrapTest, EachInstructionOfAPairTraps) {
  // L: cmp ax, bx; jb +1; inc dx; dec cx; jnz L; hlt, run once whole (CX 1), then traced
  load({0x39, 0xD8, 0x72, 0x01, 0x42, 0x49, 0x75, 0xF8, 0xF4});
  setHandler(1, {0x47, 0xCF});  // inc di; iret
  regs.cx() = 1;
  runToHalt();
  EXPECT_EQ(regs.dx(), 1);
  regs.ip = kCodeStart;
  regs.cx() = 2;
  regs.di() = 0;
  regs.flags = 0xF002 | flag::TF;
  runToHalt();
  EXPECT_EQ(regs.di(), 10);  // five instructions a turn, two turns
  EXPECT_EQ(regs.dx(), 3);
}

}  // namespace
}  // namespace rts86::host::test
