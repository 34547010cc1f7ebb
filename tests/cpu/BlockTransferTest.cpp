// Transfers between blocks, through links and without: conditional transfers inside a
// block (taken, they leave the block there; not taken, the block goes on), transfers
// back to their own block's start (which run it again directly), and returns found
// through the links their calls pushed, paired or not. Each program runs whole, one instruction at
// a time, and cut by the budget after every one of its instructions, and all end alike: the same
// registers and flags, the same count of instructions, and each cut at the IP stepping reached.
// Last, the transfer after an INT whose host entry asks the run loop to look.

#include <vector>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

// Bytes laid at seg:off, each at the offset after the one before (wrapping as IP does).
struct CodePiece {
  uint16_t seg, off;
  std::vector<uint8_t> bytes;
};

struct TransferCase {
  const char* name;
  std::vector<uint8_t> code;  // at cs:ip, where the run starts; halts
  uint16_t sp = kStackTop;
  uint16_t cs = kCodeSeg;
  uint16_t ip = kCodeStart;
  std::vector<CodePiece> more = {};  // code elsewhere
};

void lay(AddressSpace& space, const CodePiece& piece) {
  for (size_t i = 0; i < piece.bytes.size(); ++i) {
    space.write8(piece.seg, static_cast<uint16_t>(piece.off + i), piece.bytes[i]);
  }
}

void prepare(Cpu& target, AddressSpace& space, const TransferCase& k) {
  lay(space, {k.cs, k.ip, k.code});
  for (const CodePiece& piece : k.more) lay(space, piece);
  Registers& r = target.regs();
  r.cs() = k.cs;
  r.ip = k.ip;
  r.ss() = kStackSeg;
  r.sp() = k.sp;
  r.ds() = kDataSeg;
  r.ax() = 7;
  r.bx() = 3;
  r.cx() = 2;
  r.flags = 0xF002;
}

struct Stepped {
  std::vector<uint16_t> ips;  // after each instruction
  Registers end;
};

Stepped stepToHalt(const TransferCase& k) {
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, k);
  Stepped s;
  for (int i = 0; i < 1000; ++i) {
    const RunResult r = cpu.run(1);
    if (r.reason == StopReason::Halted) break;
    s.ips.push_back(cpu.regs().ip);
  }
  s.end = cpu.regs();
  return s;
}

class BlockTransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(BlockTransferTest, WholeRunEndsAsStepping) {
  const Stepped stepped = stepToHalt(GetParam());
  AddressSpace space;
  Cpu cpu{space};
  prepare(cpu, space, GetParam());
  const RunResult r = cpu.run(1000);
  ASSERT_EQ(r.reason, StopReason::Halted);
  EXPECT_EQ(r.instructions, stepped.ips.size() + 1);  // the HLT counts
  EXPECT_EQ(cpu.regs().word, stepped.end.word);
  EXPECT_EQ(cpu.regs().flags, stepped.end.flags);
}

TEST_P(BlockTransferTest, EveryBudgetCutResumesExactly) {
  const Stepped stepped = stepToHalt(GetParam());
  for (size_t k = 1; k <= stepped.ips.size(); ++k) {
    SCOPED_TRACE(k);
    AddressSpace space;
    Cpu cpu{space};
    prepare(cpu, space, GetParam());
    const RunResult first = cpu.run(k);
    ASSERT_EQ(first.reason, StopReason::BudgetExhausted);
    EXPECT_EQ(first.instructions, k);
    EXPECT_EQ(cpu.regs().ip, stepped.ips[k - 1]);
    const RunResult rest = cpu.run(1000);
    ASSERT_EQ(rest.reason, StopReason::Halted);
    EXPECT_EQ(first.instructions + rest.instructions, stepped.ips.size() + 1);
    EXPECT_EQ(cpu.regs().word, stepped.end.word);
    EXPECT_EQ(cpu.regs().flags, stepped.end.flags);
  }
}

const TransferCase kTransferCases[] = {
    // mov cx, 5; L: dec cx; jz done; add ax, cx; jmp L; done: hlt
    {"CountdownLeavingFromInside",
     {0xB9, 0x05, 0x00, 0x49, 0x74, 0x04, 0x01, 0xC8, 0xEB, 0xF9, 0xF4}},
    // mov cx, 3; L: inc ax; loop L; add bx, ax; hlt
    {"LoopInsideABlock", {0xB9, 0x03, 0x00, 0x40, 0xE2, 0xFD, 0x01, 0xC3, 0xF4}},
    // xor cx, cx; jcxz +2; inc ax; inc ax; inc bx; hlt
    {"JcxzTaken", {0x31, 0xC9, 0xE3, 0x02, 0x40, 0x40, 0x43, 0xF4}},
    // cmp ax, ax; jz +2; add ax, cx; pushf; pop dx; hlt (the compare's flags survive)
    {"FlagsAtATakenExit", {0x39, 0xC0, 0x74, 0x02, 0x01, 0xC8, 0x9C, 0x5A, 0xF4}},
    // cmp ax, bx; jz +6; jb +4; add ax, cx; jnb +0; hlt (exits not taken, then one taken)
    {"SeveralExitsInARow", {0x39, 0xD8, 0x74, 0x06, 0x72, 0x04, 0x01, 0xC8, 0x73, 0x00, 0xF4}},
    // mov cx, 3; L: inc ax; dec cx; jnz L; hlt (back to the block's own start)
    {"LoopingBackFromInside", {0xB9, 0x03, 0x00, 0x40, 0x49, 0x75, 0xFC, 0xF4}},
    // L: inc ax; cmp ax, 10; jz out; jmp L; out: hlt (a last JMP back to the start)
    {"JumpingBackLast", {0x40, 0x3D, 0x0A, 0x00, 0x74, 0x02, 0xEB, 0xF8, 0xF4}},
    // L: inc ax; mov byte [cs:0100h], 43h (makes the INC AX at L an INC BX); dec cx;
    // jnz L; hlt (the loop goes back into the code it changed)
    {"LoopingBackIntoPatchedCode",
     {0x40, 0x2E, 0xC6, 0x06, 0x00, 0x01, 0x43, 0x49, 0x75, 0xF6, 0xF4}},
    // L: sub ax, 1; jz out; dec cx; jnz L; out: hlt (two exits in one loop body)
    {"TwoExitsInALoop", {0x2D, 0x01, 0x00, 0x74, 0x03, 0x49, 0x75, 0xF8, 0xF4}},
    // mov cx, 20; call F; hlt; F: dec cx; jz +3; call F; inc ax; ret (calls nested 20
    // deep, each return through the link its call kept)
    {"NestedReturns",
     {0xB9, 0x14, 0x00, 0xE8, 0x01, 0x00, 0xF4, 0x49, 0x74, 0x03, 0xE8, 0xFA, 0xFF, 0x40, 0xC3}},
    // mov cx, 2; L: call F; inc ax; inc bx; dec cx; jnz L; hlt; F: cmp cx, 1; jnz +7;
    // pop dx; add dx, 1; push dx; ret; nop; ret (the second return skips the INC AX: its
    // link, set by the first, no longer holds)
    {"ReturnElsewhereThanTheLastTime",
     {0xB9, 0x02, 0x00, 0xE8, 0x06, 0x00, 0x40, 0x43, 0x49, 0x75, 0xF8, 0xF4, 0x83,
      0xF9, 0x01, 0x75, 0x07, 0x5A, 0x83, 0xC2, 0x01, 0x52, 0xC3, 0x90, 0xC3}},
    // call F; hlt; F: mov bx, sp; mov sp, 0800h; call G; mov sp, bx; ret; G: inc ax; ret
    // (G's call pushes 2 KiB below F's and takes the return link F's call kept: F's
    // return finds its block by a lookup)
    {"ReturnWhoseLinkAnotherCallTook",
     {0xE8, 0x01, 0x00, 0xF4, 0x89, 0xE3, 0xBC, 0x00, 0x08, 0xE8, 0x03, 0x00, 0x89, 0xDC, 0xC3,
      0x40, 0xC3}},
    // call F; hlt; F: ret, with SP 1 (the return address wraps inside SS)
    {"CallPushingAcrossTheStackWrap", {0xE8, 0x01, 0x00, 0xF4, 0xC3}, 0x0001},
    // mov cx, 3; L: call F; dec cx; jz done; cmp cx, 1; jnz L; inc byte [cs:0301h]; jmp L;
    // done: hlt, and F (0300h): mov al, 1; ret. The second CALL links to F's block, which the
    // store on F's page then drops: the third runs F as it is now, "mov al, 2"
    {"LinkToABlockWhoseCodeChanged",
     {0xB9, 0x03, 0x00, 0xE8, 0xFA, 0x01, 0x49, 0x74, 0x0C, 0x83, 0xF9,
      0x01, 0x75, 0xF5, 0x2E, 0xFE, 0x06, 0x01, 0x03, 0xEB, 0xEE, 0xF4},
     kStackTop,
     kCodeSeg,
     kCodeStart,
     {{kCodeSeg, 0x0300, {0xB0, 0x01, 0xC3}}}},
    // call X; hlt, and X (01F0h): push bp; mov byte [cs:0202h], 4; cmp ax, 9; jb E; inc dx;
    // hlt; E (0200h, the next page): pop bp; ret 2. The block at X runs the epilogue at its
    // side exit itself, and its second instruction rewrites it to ret 4 before it is taken
    {"EpilogueOnTheNextPageRewritten",
     {0xE8, 0xED, 0x00, 0xF4},
     kStackTop,
     kCodeSeg,
     kCodeStart,
     {{kCodeSeg, 0x01F0, {0x55, 0x2E, 0xC6, 0x06, 0x02, 0x02, 0x04, 0x3D, 0x09, 0x00,
                          0x72, 0x04, 0x42, 0xF4, 0xF4, 0xF4, 0x5D, 0xC2, 0x02, 0x00}}}},
    // From FFFE:0008 (linear FFFE8h): 8 NOPs, 16 INC AX up to linear FFFFFh, then at linear 0
    // (FFFE:0020) inc bx; hlt: the code runs on across the end of the megabyte
    {"RunsPastTheEndOfTheMegabyte",
     {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x40, 0x40, 0x40, 0x40, 0x40,
      0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x43, 0xF4},
     kStackTop,
     0xFFFE,
     0x0008},
    // From 0000:0010 (decoded there): L: dec cx; jz done; jmp far FFFE:0008; done: hlt, and at
    // FFFE:0008 jmp near 0030h, past the end of the megabyte to linear 10h: L, from CS FFFEh
    {"JumpsPastTheEndOfTheMegabyte",
     {0x49, 0x74, 0x05, 0xEA, 0x08, 0x00, 0xFE, 0xFF, 0xF4},
     kStackTop,
     0x0000,
     0x0010,
     {{0xFFFE, 0x0008, {0xE9, 0x25, 0x00}}}},
    // 17 ADD AX, BX at 1000:0100 (decoded there), then jmp far 0012:FF00, where
    // jmp near FFE0h reaches the same bytes (linear 10100h) at an IP from which the 17th
    // ADD lies past the end of CS: IP wraps to 0012:0000 after 16 of them, to a HLT
    {"ReachedAgainFromAnIpNearTheEndOfCS",
     {0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01,
      0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8,
      0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0x01, 0xD8, 0xEA, 0x00, 0xFF, 0x12, 0x00},
     kStackTop,
     kCodeSeg,
     kCodeStart,
     {{0x0012, 0xFF00, {0xE9, 0xDD, 0x00}}, {0x0012, 0x0000, {0xF4}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockTransferTest, ::testing::ValuesIn(kTransferCases), CaseName());

// An INT inside a block to a host entry that asks the run loop to look (a stop, a stop
// request, TF set) ends the block after the INT, and the transfer to the next instruction
// enters no block there, also where one has been decoded: the run stops there, or the
// next instruction runs traced.
struct EntryAttentionCase {
  const char* name;
  HostEntryFn entry;
  StopReason reason;
  uint16_t cs, ip, ax;  // at the stop
};
class EntryAttentionTest : public CpuFixture,
                           public ::testing::WithParamInterface<EntryAttentionCase> {};

TEST_P(EntryAttentionTest, NextBlockIsNotEntered) {
  const EntryAttentionCase& k = GetParam();
  constexpr uint16_t kEntrySeg = 0xF000;
  Cpu::layHostEntry(mem, kEntrySeg, 0);
  cpu.addHostEntry(kEntrySeg, 0, k.entry, nullptr);
  setVector(0x60, kEntrySeg, 0);
  haltOn(1);
  load({0xCD, 0x60, 0xB8, 0x11, 0x11, 0xF4});  // int 60h; mov ax, 1111h; hlt
  regs.ip = kCodeStart + 2;
  runToHalt();  // decodes a block at the MOV
  regs.ip = kCodeStart;
  regs.ax() = 0;
  const RunResult r = cpu.run(100);
  EXPECT_EQ(r.reason, k.reason);
  EXPECT_EQ(r.cs, k.cs);
  EXPECT_EQ(r.ip, k.ip);
  EXPECT_EQ(regs.ax(), k.ax);
}

const EntryAttentionCase kEntryAttentionCases[] = {
    {"ReturnsStop", [](void*, Cpu&) { return EntryOutcome::stop(); }, StopReason::StoppedByHost,
     kCodeSeg, kCodeStart + 2, 0},
    {"RequestsAStop",
     [](void*, Cpu& cpu) {
       cpu.requestStop();
       return EntryOutcome::resume();
     },
     StopReason::StoppedByHost, kCodeSeg, kCodeStart + 2, 0},
    // The trap after the MOV halts in the single-step handler.
    {"SetsTheTrapFlag",
     [](void*, Cpu& cpu) {
       cpu.regs().flags |= flag::TF;
       return EntryOutcome::resume();
     },
     StopReason::Halted, kHandlerSeg, 0x0010, 0x1111},
};

INSTANTIATE_TEST_SUITE_P(Cases, EntryAttentionTest, ::testing::ValuesIn(kEntryAttentionCases),
                         CaseName());

}  // namespace
}  // namespace rts86::host::test
