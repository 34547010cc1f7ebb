// Flags a later instruction reads survive the instructions between, whatever those skip
// computing: each sequence runs whole (as blocks, dead flags left out) and one instruction
// at a time (every flag computed), and the two end alike.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

struct LivenessCase {
  const char* name;
  std::vector<uint8_t> code;  // ends with HLT
};

class FlagLivenessTest : public CpuFixture, public ::testing::WithParamInterface<LivenessCase> {
 protected:
  void prepare(Cpu& target, AddressSpace& space) const {
    const auto& code = GetParam().code;
    for (size_t i = 0; i < code.size(); ++i) {
      space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), code[i]);
    }
    Registers& r = target.regs();
    r = regs;
    r.ax() = 0xFFF0;
    r.bx() = 0x0023;
    r.cx() = 0x8001;
    r.dx() = 0x7FFF;
    r.si() = 0x0004;
    r.flags = 0xF002 | flag::CF | flag::ZF;
  }
};

TEST_P(FlagLivenessTest, WholeRunEndsAsStepping) {
  AddressSpace stepMem;
  Cpu stepped{stepMem};
  prepare(stepped, stepMem);
  prepare(cpu, mem);
  runToHalt();
  RunResult r;
  for (int i = 0; i < 100 && r.reason != StopReason::Halted; ++i) r = stepped.run(1);
  EXPECT_EQ(r.reason, StopReason::Halted);
  EXPECT_EQ(regs.word, stepped.regs().word);
  EXPECT_EQ(regs.flags, stepped.regs().flags);
  EXPECT_EQ(mem.read16(kDataSeg, 0x0100), stepMem.read16(kDataSeg, 0x0100));
  EXPECT_EQ(mem.read16(kStackSeg, kStackTop - 2), stepMem.read16(kStackSeg, kStackTop - 2));
}

const LivenessCase kLivenessCases[] = {
    {"CarryIntoAdc", {0x01, 0xD8, 0x11, 0xD1, 0xF4}},  // add ax, bx; adc cx, dx
    // sub ax, bx; inc cx (keeps CF); adc dx, 0
    {"CarryThroughInc", {0x29, 0xD8, 0x41, 0x83, 0xD2, 0x00, 0xF4}},
    // add al, bl; mov cl, dl; lea si, [bx+si]; sbb ax, 0
    {"CarryThroughMoves", {0x00, 0xD8, 0x88, 0xD1, 0x8D, 0x30, 0x1D, 0x00, 0x00, 0xF4}},
    // cmp ax, bx; xchg ax, cx; pushf (the interpreter reads every flag)
    {"AllIntoPushf", {0x39, 0xD8, 0x91, 0x9C, 0xF4}},
    // add bx, bx; dec cx; cmc; adc ax, 0
    {"CarryThroughDecAndCmc", {0x01, 0xDB, 0x49, 0xF5, 0x15, 0x00, 0x00, 0xF4}},
    // and ax, bx; mov [0100h], ax (a store: every flag kept); or cx, dx
    {"FlagsBeforeAStore", {0x21, 0xD8, 0xA3, 0x00, 0x01, 0x09, 0xD1, 0xF4}},
    // and ax, bx; mov byte [cs:0108h], 11h (turns the OR after it into an ADC, which
    // reads the AND's carry)
    {"FlagsBeforeAStoreIntoTheCode",
     {0x21, 0xD8, 0x2E, 0xC6, 0x06, 0x08, 0x01, 0x11, 0x09, 0xD1, 0xF4}},
    // A read-modify-write of the code is a store into it as well, and what it changed runs
    // with the flags it left (CF is set before each).
    // sub byte [cs:0106h], 10h (no borrow) turns the SUB after it into an SBB, which reads
    // that CF; sub cl, dl
    {"FlagsBeforeAnAluStoreIntoTheCode", {0x2E, 0x80, 0x2E, 0x06, 0x01, 0x10, 0x28, 0xD1, 0xF4}},
    // inc byte [cs:0105h] turns the TEST after it into xchg al, al, which sets no flag: the
    // INC's flags are those the run ends with
    {"FlagsOfAnIncrementOfTheCode", {0x2E, 0xFE, 0x06, 0x05, 0x01, 0x85, 0xC0, 0xF4}},
    // shr byte [cs:0105h], 1 (CF clear) turns the CMP after it into sbb al, 0D8h
    {"FlagsOfAShiftOfTheCode", {0x2E, 0xD0, 0x2E, 0x05, 0x01, 0x38, 0xD8, 0xF4}},
    // add ax, 1; shl bx, cl (a count of 0 keeps the flags)
    {"FlagsThroughAShiftByZero", {0x05, 0x01, 0x00, 0xB1, 0x00, 0xD3, 0xE3, 0xF4}},
    // test al, 1; neg bx; jz (taken or not, to the HLT)
    {"ZeroIntoJump", {0xA8, 0x01, 0xF7, 0xDB, 0x74, 0x00, 0xF4}},
    // xor dx, ax; sub bx, 5; not si; sbb cx, cx (the last of several writers counts)
    {"LastWriterCounts", {0x31, 0xC2, 0x83, 0xEB, 0x05, 0xF7, 0xD6, 0x19, 0xC9, 0xF4}},
    // add ax, 1; shl bx, 0 (an immediate 0 keeps the flags too)
    {"FlagsThroughAShiftByImmediateZero", {0x05, 0x01, 0x00, 0xC1, 0xE3, 0x00, 0xF4}},
    // CF alone read after the first: it computes CF alone, the later INC or DEC the rest.
    // shl cx, 1; dec dx; adc ax, 0
    {"CarryFromShift", {0xD1, 0xE1, 0x4A, 0x15, 0x00, 0x00, 0xF4}},
    // shr bx, 2; inc cx; adc ax, 0
    {"CarryFromShiftByImmediate", {0xC1, 0xEB, 0x02, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // rcr si, 3 (through the carry); inc cx; adc ax, 0
    {"CarryFromRcrByImmediate", {0xC1, 0xDE, 0x03, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // sub ax, bx; rol cx, 1 (its CF alone is read, the SUB's SF ZF AF PF pass); rcl dx, 1
    {"CarryFromRotateKeepsTheOthers", {0x29, 0xD8, 0xD1, 0xC1, 0xD1, 0xD2, 0xF4}},
    // sub ax, bx; inc bl (FEh /0 keeps CF as 40h-47h do); adc dx, 0
    {"CarryThroughByteInc", {0x29, 0xD8, 0xFE, 0xC3, 0x83, 0xD2, 0x00, 0xF4}},
    // test bx, si (CF cleared); inc cx; rcl dx, 1 (reads the TEST's CF: no ADC to run as ADD)
    {"CarryFromTestIntoRotate", {0x85, 0xF3, 0x41, 0xD1, 0xD2, 0xF4}},
    // neg bx; inc cx; sbb ax, ax
    {"CarryFromNeg", {0xF7, 0xDB, 0x41, 0x19, 0xC0, 0xF4}},
    // xor di, di; neg di (no borrow from 0); inc cx; adc ax, 0
    {"CarryFromNegOfZero", {0x31, 0xFF, 0xF7, 0xDF, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // test al, 1 (clears CF); inc cx; adc ax, 0
    {"CarryFromTestOfAccumulator", {0xA8, 0x01, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // test bx, si; inc cx; adc ax, 0
    {"CarryFromTest", {0x85, 0xF3, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // sub bx, 30h (a borrow); inc cx; adc ax, 0
    {"CarryFromImmediateGroup", {0x83, 0xEB, 0x30, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // SP moved by ADD and SUB has handlers of its own; SP is 1000h.
    // add sp, 0FFF0h (a carry); dec cx; adc ax, 0
    {"CarryFromAddToSp", {0x81, 0xC4, 0xF0, 0xFF, 0x49, 0x15, 0x00, 0x00, 0xF4}},
    // sub sp, 0FFF0h (a borrow); dec cx; sbb ax, 0
    {"BorrowFromSubFromSp", {0x81, 0xEC, 0xF0, 0xFF, 0x49, 0x1D, 0x00, 0x00, 0xF4}},
    // add sp, 2 (no carry: CF, set before, is cleared); dec cx; adc ax, 0
    {"NoCarryFromAddToSp", {0x83, 0xC4, 0x02, 0x49, 0x15, 0x00, 0x00, 0xF4}},
    // sub sp, 2; every flag read by PUSHF
    {"AllFromSubFromSpIntoPushf", {0x83, 0xEC, 0x02, 0x9C, 0xF4}},
    // cmp al, 0F1h; inc cx; adc dx, 0
    {"CarryFromCompareOfAccumulator", {0x3C, 0xF1, 0x41, 0x83, 0xD2, 0x00, 0xF4}},
    // add dl, cl; inc cx; adc ax, 0
    {"CarryFromByteAdd", {0x00, 0xCA, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // sbb bl, al (reads the carry, borrows); inc cx; adc ax, 0
    {"CarryFromByteSbb", {0x18, 0xC3, 0x41, 0x15, 0x00, 0x00, 0xF4}},
    // adc ax, bx (carries); inc cx; adc dx, 0
    {"CarryFromAdc", {0x11, 0xD8, 0x41, 0x83, 0xD2, 0x00, 0xF4}},
    // mul bx; inc cx; adc si, 0
    {"CarryFromMul", {0xF7, 0xE3, 0x41, 0x83, 0xD6, 0x00, 0xF4}},
    // imul bl; inc cx; adc si, 0
    {"CarryFromImulByte", {0xF6, 0xEB, 0x41, 0x83, 0xD6, 0x00, 0xF4}},
    // mul bx (its flags unread); sub si, ax
    {"ProductWithoutFlags", {0xF7, 0xE3, 0x29, 0xC6, 0xF4}},
    // After an instruction that clears CF an ADC or SBB runs as ADD or SUB, up to one that
    // may set CF again (stepping, each instruction starts a block and knows nothing before
    // it, so a carry wrongly taken for 0 shows).
    // or si, si; inc cx (keeps CF clear); adc dx, 0
    {"ClearCarryThroughInc", {0x09, 0xF6, 0x41, 0x83, 0xD2, 0x00, 0xF4}},
    // or si, si; inc cx; adc dx, 1 (the immediate group's ADC as ADD: 7FFFh + 1)
    {"ClearCarryIntoGroupAdc", {0x09, 0xF6, 0x41, 0x83, 0xD2, 0x01, 0xF4}},
    // test al, 1; sbb dx, 1 (the accumulator TEST, the immediate group's SBB)
    {"ClearCarryFromTestIntoSbb", {0xA8, 0x01, 0x83, 0xDA, 0x01, 0xF4}},
    // xor al, 0Fh; adc ax, bx (the accumulator forms)
    {"ClearCarryIntoAccumulatorAdc", {0x34, 0x0F, 0x15, 0x23, 0x00, 0xF4}},
    // or si, si; shl cx, 1 (sets CF); adc dx, 0
    {"CarrySetAgainByAShift", {0x09, 0xF6, 0xD1, 0xE1, 0x83, 0xD2, 0x00, 0xF4}},
    // or si, si; mov cl, 1; shl cx, cl (by CL: may set CF); adc dx, 0
    {"CarrySetAgainByAShiftByCl", {0x09, 0xF6, 0xB1, 0x01, 0xD3, 0xE1, 0x83, 0xD2, 0x00, 0xF4}},
    // and bx, bx; stc; adc dx, 0
    {"CarrySetAgainByStc", {0x21, 0xDB, 0xF9, 0x83, 0xD2, 0x00, 0xF4}},
    // the ALU mix: add, sub, xor, and, or, adc, cmp, mov, neg, shl
    {"AluMix", {0x01, 0xD8, 0x29, 0xF2, 0x31, 0xC7, 0x21, 0xD3, 0x09, 0xFE, 0x11,
                0xC3, 0x39, 0xFE, 0x89, 0xD0, 0xF7, 0xDB, 0xD1, 0xE2, 0xF4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlagLivenessTest, ::testing::ValuesIn(kLivenessCases), CaseName());

}  // namespace
}  // namespace rts86::host::test
