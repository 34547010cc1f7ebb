// Conditional jumps, LOOP/JCXZ, JMP and CALL in all their forms, RET/RETF.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

using namespace flag;

// A row gives only the condition flags it sets, and the test ORs them onto F002h, so a flag left
// out is clear.
struct JumpCase {
  uint8_t opcode;
  uint16_t flags;
  bool taken;
};

class ConditionalJumpTest : public CpuFixture, public ::testing::WithParamInterface<JumpCase> {};

// The displacement counts from the end of the two-byte jump: taken, 0100h + 2 + 10h gives 0112h;
// not taken, IP is 0102h.
TEST_P(ConditionalJumpTest, TakesTheJumpExactlyWhenTheConditionHolds) {
  const JumpCase& k = GetParam();
  load({k.opcode, 0x10});
  regs.flags = static_cast<uint16_t>(0xF002 | k.flags);
  step();
  EXPECT_EQ(regs.ip, k.taken ? kCodeStart + 0x12 : kCodeStart + 2);
}

// The signed conditions compare SF with OF, so 7Ch jumps when either is set alone and not when
// both are. In the 7Eh row with ZF, SF and OF, the sign flags agree and ZF alone causes the jump.
const JumpCase kJumpCases[] = {
    {0x70, OF, true},
    {0x70, 0, false},
    {0x71, 0, true},
    {0x71, OF, false},
    {0x72, CF, true},
    {0x73, CF, false},
    {0x74, ZF, true},
    {0x75, ZF, false},
    {0x76, ZF, true},
    {0x76, CF, true},
    {0x76, 0, false},
    {0x77, 0, true},
    {0x77, CF | ZF, false},
    {0x78, SF, true},
    {0x79, SF, false},
    {0x7A, PF, true},
    {0x7B, PF, false},
    {0x7C, SF, true},
    {0x7C, SF | OF, false},
    {0x7C, OF, true},
    {0x7D, SF | OF, true},
    {0x7D, OF, false},
    {0x7E, ZF | SF | OF, true},
    {0x7E, SF, true},
    {0x7E, 0, false},
    {0x7F, 0, true},
    {0x7F, SF | OF, true},
    {0x7F, ZF, false},
    {0x7F, OF, false},
};

// Without a name generator GoogleTest numbers these cases, so a failure is found by its index in
// the table and inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ConditionalJumpTest, ::testing::ValuesIn(kJumpCases));

class ControlFlowTest : public CpuFixture {};

// IP is 16 bits wide: 2 - 4 wraps to FFFEh and leaves CS alone.
TEST_F(ControlFlowTest, BackwardShortJumpWrapsInsideSegment) {
  loadAt(kCodeSeg, 0x0000, {0xEB, 0xFC});  // jmp short -4 from IP 2
  step();
  EXPECT_EQ(regs.ip, 0xFFFE);
}

struct LoopCase {
  const char* name;
  uint8_t opcode;
  uint16_t cx, flags;
  bool taken;
  uint16_t cxOut;
};

class LoopTest : public CpuFixture, public ::testing::WithParamInterface<LoopCase> {};

// A taken jump lands at 0100h + 2 + 20h = 0122h. The flags are compared whole, so a count that
// reaches zero must not set ZF.
TEST_P(LoopTest, DecrementsAndTests) {
  const LoopCase& k = GetParam();
  load({k.opcode, 0x20});
  regs.cx() = k.cx;
  regs.flags = static_cast<uint16_t>(0xF002 | k.flags);
  step();
  EXPECT_EQ(regs.ip, k.taken ? kCodeStart + 0x22 : kCodeStart + 2);
  EXPECT_EQ(regs.cx(), k.cxOut);
  EXPECT_EQ(regs.flags, 0xF002 | k.flags);  // no flag changes
}

// The count is decremented before it is tested, so 0 becomes FFFFh and still jumps. The LOOPZ and
// LOOPNZ rows start from 5, which leaves 4, so ZF alone decides them. JCXZ tests CX without
// changing it.
const LoopCase kLoopCases[] = {
    {"LoopTaken", 0xE2, 2, 0, true, 1},
    {"LoopEndsAtZero", 0xE2, 1, 0, false, 0},
    {"LoopFromZeroWrapsAndJumps", 0xE2, 0, 0, true, 0xFFFF},
    {"LoopzTakenWhileEqual", 0xE1, 5, ZF, true, 4},
    {"LoopzEndsWhenNotEqual", 0xE1, 5, 0, false, 4},
    {"LoopnzTakenWhileNotEqual", 0xE0, 5, 0, true, 4},
    {"LoopnzEndsWhenEqual", 0xE0, 5, ZF, false, 4},
    {"JcxzTakenAtZero", 0xE3, 0, 0, true, 0},
    {"JcxzNotTaken", 0xE3, 1, 0, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoopTest, ::testing::ValuesIn(kLoopCases), CaseName());

TEST_F(ControlFlowTest, NearCallAndReturn) {
  load({0xE8, 0x10, 0x00});                      // call +10h
  loadAt(kCodeSeg, 0x0113, {0xC2, 0x04, 0x00});  // ret 4
  // loadAt left IP at the routine it laid, so it goes back to the call.
  regs.ip = kCodeStart;
  step();
  EXPECT_EQ(regs.ip, 0x0113);
  EXPECT_EQ(stackWord(0), 0x0103);
  step();
  EXPECT_EQ(regs.ip, 0x0103);
  // The call takes 2 from SP, then RET 4 adds 2 for the return address and 4 more for arguments.
  EXPECT_EQ(regs.sp(), kStackTop + 4);
}

TEST_F(ControlFlowTest, FarCallAndReturn) {
  load({0x9A, 0x00, 0x02, 0x00, 0x60});        // call 6000:0200
  loadAt(0x6000, 0x0200, {0xCA, 0x02, 0x00});  // retf 2
  // The callee lies in another segment, so CS has to be restored along with IP.
  regs.cs() = kCodeSeg;
  regs.ip = kCodeStart;
  step();
  EXPECT_EQ(regs.cs(), 0x6000);
  EXPECT_EQ(regs.ip, 0x0200);
  // CS is pushed before IP, which leaves the offset on top and the segment above it.
  EXPECT_EQ(stackWord(0), 0x0105);
  EXPECT_EQ(stackWord(1), kCodeSeg);
  step();
  EXPECT_EQ(regs.cs(), kCodeSeg);
  EXPECT_EQ(regs.ip, 0x0105);
  EXPECT_EQ(regs.sp(), kStackTop + 2);
}

// Each transfer starts where the one before it landed, so the steps can't be reordered.
TEST_F(ControlFlowTest, IndirectNearAndFarTransfers) {
  load({0xFF, 0xD3});  // call bx
  regs.bx() = 0x0300;
  step();
  EXPECT_EQ(regs.ip, 0x0300);
  EXPECT_EQ(stackWord(0), 0x0102);

  loadAt(kCodeSeg, 0x0300, {0xFF, 0x1E, 0x40, 0x00});  // call far [0040h]
  // A far pointer in memory is the offset word followed by the segment word.
  mem.write16(kDataSeg, 0x0040, 0x0010);
  mem.write16(kDataSeg, 0x0042, 0x7000);
  step();
  EXPECT_EQ(regs.cs(), 0x7000);
  EXPECT_EQ(regs.ip, 0x0010);
  EXPECT_EQ(stackWord(0), 0x0304);
  EXPECT_EQ(stackWord(1), kCodeSeg);

  loadAt(0x7000, 0x0010, {0xFF, 0x2F});  // jmp far [bx]
  regs.bx() = 0x0050;
  mem.write16(kDataSeg, 0x0050, 0x0123);
  mem.write16(kDataSeg, 0x0052, 0x0456);
  step();
  EXPECT_EQ(regs.cs(), 0x0456);
  EXPECT_EQ(regs.ip, 0x0123);

  // BX is still 0050h, so this near jump reads the word at 0052h, the segment half of the pointer
  // above, as its offset.
  loadAt(0x0456, 0x0123, {0xFF, 0x67, 0x02});  // jmp [bx+2]
  step();
  EXPECT_EQ(regs.ip, 0x0456);
}

TEST_F(ControlFlowTest, DirectFarAndNearJumps) {
  load({0xEA, 0x34, 0x12, 0x00, 0x80});        // jmp 8000:1234
  // The jump ends at 1237h, and 1237h - 3 is 1234h again.
  loadAt(0x8000, 0x1234, {0xE9, 0xFD, 0xFF});  // jmp -3: to itself
  regs.cs() = kCodeSeg;
  regs.ip = kCodeStart;
  step();
  EXPECT_EQ(regs.cs(), 0x8000);
  step();
  EXPECT_EQ(regs.ip, 0x1234);
}

// A push whose word wraps: at SP 1 its high byte goes to offset 0 of SS, and where its
// low byte is the megabyte's last byte (SS FFFFh, SP 0011h) the high byte goes to linear
// 0. Each instruction pushes `pushed` and goes on at `ip`; RET takes the word back.
struct WrapPushCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t pushed;
  uint16_t ip;
};
class WrapPushTest : public CpuFixture, public ::testing::WithParamInterface<WrapPushCase> {};

TEST_P(WrapPushTest, WordLandsWhereItsBytesWrap) {
  const WrapPushCase& k = GetParam();
  struct Stack {
    uint16_t ss, sp;
    uint16_t highSeg, highOff;  // where the word's high byte goes
  };
  // In the second stack SP becomes 000Fh: FFFF:000F is linear FFFFFh, and the next byte wraps to
  // linear 0, read here as 0000:0000.
  for (const Stack stack : {Stack{kStackSeg, 0x0001, kStackSeg, 0}, Stack{0xFFFF, 0x0011, 0, 0}}) {
    SCOPED_TRACE(stack.ss);
    load(k.code);
    regs.ss() = stack.ss;
    regs.sp() = stack.sp;
    // BX and the word it points at are operands for the indirect call and the BX and memory
    // pushes; the other rows ignore them.
    regs.bx() = 0x0040;
    mem.write16(kDataSeg, 0x0040, 0xBEEF);
    // Clearing the word first means a value left there can't pass for the push.
    mem.write16(stack.ss, static_cast<uint16_t>(stack.sp - 2), 0);
    step();
    EXPECT_EQ(regs.ip, k.ip);
    EXPECT_EQ(regs.sp(), static_cast<uint16_t>(stack.sp - 2));
    EXPECT_EQ(mem.read16(stack.ss, regs.sp()), k.pushed);
    // read16 wraps as the push does, so the two bytes are also read singly to pin down where each
    // one landed.
    EXPECT_EQ(mem.read8(stack.ss, regs.sp()), k.pushed & 0xFF);
    EXPECT_EQ(mem.read8(stack.highSeg, stack.highOff), k.pushed >> 8);
  }
}

// For the calls the pushed word is the return address, the offset just past the instruction.
const WrapPushCase kWrapPushes[] = {
    {"CallNear", {0xE8, 0x10, 0x00}, kCodeStart + 3, kCodeStart + 0x13},
    {"CallIndirect", {0xFF, 0xD3}, kCodeStart + 2, 0x0040},  // call bx
    {"PushMemory", {0xFF, 0x37}, 0xBEEF, kCodeStart + 2},    // push word [bx]
    {"PushRegister", {0x53}, 0x0040, kCodeStart + 1},        // push bx
    {"PushSegment", {0x1E}, kDataSeg, kCodeStart + 1},       // push ds
    {"PushImmediate", {0x68, 0x34, 0x12}, 0x1234, kCodeStart + 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, WrapPushTest, ::testing::ValuesIn(kWrapPushes), CaseName());

// A far pointer takes four bytes of memory, which a register can't supply, so the CPU raises
// interrupt 6. The saved IP is 0100h, not the 0102h that follows the instruction.
TEST_F(ControlFlowTest, FarPointerForRegisterOperandIsUndefined) {
  load({0xFF, 0xD8});  // call far with mod = 3
  haltOn(6);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 6));
  EXPECT_EQ(stackWord(0), kCodeStart);  // the undefined instruction itself
}

}  // namespace
}  // namespace rts86::host::test
