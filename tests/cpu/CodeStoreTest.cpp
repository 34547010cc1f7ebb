// Stores into code the CPU has already decoded take effect from the next instruction,
// whoever makes them: the program itself (a plain store, a string instruction, a push, a
// call's return address, an interrupt frame), a host entry during the run, the host between runs
// through AddressSpace (a store or a bulk move), a host entry laid over the code, or a write
// through data() followed by wrote().

#include <cstring>

#include "host/cpu/CpuCore.h"
#include "host/cpu/DecodedCode.h"
#include "host/cpu/RunLoop.h"
#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

class CodeStoreTest : public CpuFixture {};

// The program runs "mov al, 1" at 0100h or `at` (decoding the block there), patches it with
// `store`, and jumps back to it: AL is then what the patched instruction loads.
struct SelfStoreCase {
  const char* name;
  std::vector<uint8_t> store;
  uint8_t al;
  uint16_t sp = kStackTop;   // a push lays its word below this, in the stack segment
  uint16_t at = kCodeStart;  // where the program starts
  uint16_t es = kCodeSeg;
};

std::vector<uint8_t> patchLoop(const std::vector<uint8_t>& store) {
  // again: mov al, 1; inc bl; cmp bl, 2; je done; <store>; jmp again; done: hlt (BL = 0)
  std::vector<uint8_t> code = {0xB0, 0x01, 0xFE, 0xC3, 0x80, 0xFB, 0x02, 0x74};
  code.push_back(static_cast<uint8_t>(store.size() + 2));
  code.insert(code.end(), store.begin(), store.end());
  const auto back = static_cast<uint8_t>(-static_cast<int>(code.size() + 2));
  code.insert(code.end(), {0xEB, back, 0xF4});
  return code;
}

class SelfStoreTest : public CpuFixture, public ::testing::WithParamInterface<SelfStoreCase> {};

TEST_P(SelfStoreTest, PatchedInstructionRunsPatched) {
  const SelfStoreCase& k = GetParam();
  loadAt(kCodeSeg, k.at, patchLoop(k.store));
  mem.write16(kCodeSeg, 0, 0x0AB0);  // "mov al, 0Ah", a source to copy
  regs.ds() = regs.ss() = kCodeSeg;
  regs.es() = k.es;
  regs.sp() = k.sp;
  regs.bx() = 0;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, k.al);
}

const SelfStoreCase kSelfStores[] = {
    {"ByteIncrement", {0xFE, 0x06, 0x01, 0x01}, 2},                   // inc byte [0101h]
    {"WordStore", {0xC7, 0x06, 0x00, 0x01, 0xB0, 0x07}, 7},           // mov word [0100h], 07B0h
    {"ExchangeWithMemory", {0xB4, 0x08, 0x86, 0x26, 0x01, 0x01}, 8},  // mov ah, 8; xchg [0101h], ah
    {"Stosb", {0xBF, 0x01, 0x01, 0xB0, 0x09, 0xAA}, 9},  // mov di, 0101h; mov al, 9; stosb
    // mov di, 0101h; mov cx, 1; mov al, 5; rep stosb
    {"RepStosb", {0xBF, 0x01, 0x01, 0xB9, 0x01, 0x00, 0xB0, 0x05, 0xF3, 0xAA}, 5},
    // mov si, 0; mov di, 0100h; mov cx, 2; rep movsb: "mov al, 0Ah" from CS:0000
    {"RepMovsb", {0xBE, 0x00, 0x00, 0xBF, 0x00, 0x01, 0xB9, 0x02, 0x00, 0xF3, 0xA4}, 0x0A},
    {"Push", {0xB8, 0xB0, 0x06, 0x50}, 6, 0x0102},                     // mov ax, 06B0h; push ax
    {"PushImmediate", {0x68, 0xB0, 0x03}, 3, 0x0102},                  // push 03B0h
    {"ByteImmediate", {0xC6, 0x06, 0x01, 0x01, 0x04}, 4},              // mov byte [0101h], 4
    {"WordFromRegister", {0xB8, 0xB0, 0x0B, 0xA3, 0x00, 0x01}, 0x0B},  // mov [0100h], ax
    // mov si, 0; mov di, 0100h; movsw: "mov al, 0Ah" from CS:0000
    {"Movsw", {0xBE, 0x00, 0x00, 0xBF, 0x00, 0x01, 0xA5}, 0x0A},
    // std; mov di, 0101h; mov al, 0Ch; stosb; cld
    {"StosbDownward", {0xFD, 0xBF, 0x01, 0x01, 0xB0, 0x0C, 0xAA, 0xFC}, 0x0C},
    // std; mov di, 0101h; mov cx, 2; mov al, 0B0h; rep stosb; cld: "mov al, 0B0h" at 0100h
    {"RepStosbDownward",
     {0xFD, 0xBF, 0x01, 0x01, 0xB9, 0x02, 0x00, 0xB0, 0xB0, 0xF3, 0xAA, 0xFC},
     0xB0},
    {"ShiftByOne", {0xD0, 0x26, 0x01, 0x01}, 2},               // shl byte [0101h], 1
    {"RotateByImmediate", {0xC0, 0x06, 0x01, 0x01, 0x03}, 8},  // rol byte [0101h], 3
    // With the program at 0181h, words stored at 0180h: their low byte lies before the code
    // on its page, their high byte 04h turns "mov al, 1" into "add al, 1".
    // mov word [0180h], 0490h
    {"WordEndingOnTheCode", {0xC7, 0x06, 0x80, 0x01, 0x90, 0x04}, 2, kStackTop, 0x0181},
    // mov ax, 0490h; mov [0180h], ax
    {"WordFromRegisterEndingOnTheCode",
     {0xB8, 0x90, 0x04, 0xA3, 0x80, 0x01},
     0x91,
     kStackTop,
     0x0181},
    {"PushEndingOnTheCode", {0xB8, 0x90, 0x04, 0x50}, 0x91, 0x0182, 0x0181},  // push ax
    // mov di, 0180h; mov ax, 0490h; stosw
    {"StoswEndingOnTheCode", {0xBF, 0x80, 0x01, 0xB8, 0x90, 0x04, 0xAB}, 0x91, kStackTop, 0x0181},
    // mov word [es:0FFFFh], 0490h with ES 1010h: the word wraps inside ES, its high byte at
    // ES:0000, the code's first byte (linear 10100h)
    {"WordWrappingOntoTheCode",
     {0x26, 0xC7, 0x06, 0xFF, 0xFF, 0x90, 0x04},
     2,
     kStackTop,
     kCodeStart,
     0x1010},
};

INSTANTIATE_TEST_SUITE_P(Cases, SelfStoreTest, ::testing::ValuesIn(kSelfStores), CaseName());

// An interrupt frame pushed over decoded code: "mov al, 1; hlt" at 1000:0200 runs once,
// then an INT from 10F4:05AE lays its frame there (return IP 05B0h, CS 10F4h: the bytes
// B0 05 F4 10), and the code run again is "mov al, 5; hlt".
// L: mov al, 1; inc bx; cmp bx, 2; jz done; call +0; jmp L; done: hlt, with the stack
// in the code: the first CALL's return address (010Bh) turns the decoded MOV into
// OR AX, [BX+DI], which the second pass runs on the word it stored.
TEST_F(CodeStoreTest, CallPushOverDecodedCodeTakesEffect) {
  load({0xB0, 0x01, 0x43, 0x83, 0xFB, 0x02, 0x74, 0x05, 0xE8, 0x00, 0x00, 0xEB, 0xF3, 0xF4});
  regs.ss() = regs.ds() = kCodeSeg;
  regs.sp() = kCodeStart + 2;
  regs.bx() = 0;
  regs.di() = kCodeStart - 1;  // BX+DI = 0100h on the second pass
  runToHalt();
  EXPECT_EQ(regs.ax(), 0x010B);
}

TEST_F(CodeStoreTest, InterruptFrameOverDecodedCodeTakesEffect) {
  loadAt(kCodeSeg, 0x0200, {0xB0, 0x01, 0xF4});
  runToHalt();
  ASSERT_EQ(regs.ax() & 0xFF, 1);

  loadAt(0x10F4, 0x05AE, {0xCD, 0x40});
  haltOn(0x40);
  regs.ss() = kCodeSeg;
  regs.sp() = 0x0206;
  ASSERT_TRUE(haltedInHandler(runToHalt(), 0x40));

  regs.cs() = kCodeSeg;
  regs.ip = 0x0200;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 5);
}

// The same with a handler that is a bare IRET, which runs with the INT where its frame
// reaches no decoded code: here it does, and the code run again is the new one.
TEST_F(CodeStoreTest, InterruptFrameToABareIretOverDecodedCodeTakesEffect) {
  loadAt(kCodeSeg, 0x0200, {0xB0, 0x01, 0xF4});
  runToHalt();
  ASSERT_EQ(regs.ax() & 0xFF, 1);

  loadAt(0x10F4, 0x05AE, {0xCD, 0x40, 0xF4});  // int 40h; hlt
  setHandler(0x40, {0xCF});
  runToHalt();  // on the usual stack, through the vector table
  regs.ip = 0x05AE;
  regs.ss() = kCodeSeg;
  regs.sp() = 0x0206;
  const RunResult r = runToHalt();
  EXPECT_EQ(r.cs, 0x10F4);
  EXPECT_EQ(r.ip, 0x05B0);
  EXPECT_EQ(r.instructions, 3u);

  regs.cs() = kCodeSeg;
  regs.ip = 0x0200;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 5);
}

// The same where only the frame's FLAGS word reaches the code (SP 0202h, the return
// address below it): "mov al, 1" becomes "add dh, al" (02h F0h, from FLAGS F002h).
TEST_F(CodeStoreTest, InterruptFlagsAloneOverDecodedCodeTakeEffect) {
  loadAt(kCodeSeg, 0x0200, {0xB0, 0x01, 0xF4});
  runToHalt();
  loadAt(0x10F4, 0x05AE, {0xCD, 0x40, 0xF4});  // int 40h; hlt
  setHandler(0x40, {0xCF});
  runToHalt();
  regs.ip = 0x05AE;
  regs.ss() = kCodeSeg;
  regs.sp() = 0x0202;
  regs.flags = 0x0002;
  runToHalt();
  ASSERT_EQ(mem.read16(kCodeSeg, 0x0200), 0xF002);

  regs.cs() = kCodeSeg;
  regs.ip = 0x0200;
  regs.ax() = 7;
  regs.dx() = 0;
  runToHalt();
  EXPECT_EQ(regs.ax(), 7);
  EXPECT_EQ(regs.dx(), 0x0700);
}

// call F; mov word [01FFh], 0C340h; call F; hlt, with F (01FEh): inc ax; ret. The word's
// low byte turns F's RET, the last byte of its page, into INC AX; its high byte, on the
// next page, where no code was decoded, is the RET after it.
TEST_F(CodeStoreTest, WordFromTheLastCodeByteOfAPageOnTakesEffect) {
  load({0xE8, 0xFB, 0x00, 0xC7, 0x06, 0xFF, 0x01, 0x40, 0xC3, 0xE8, 0xF2, 0x00, 0xF4});
  loadAt(kCodeSeg, 0x01FE, {0x40, 0xC3});
  regs.ip = kCodeStart;
  regs.ds() = kCodeSeg;
  regs.ax() = 0;
  runToHalt();
  EXPECT_EQ(regs.ax(), 3);
}

TEST_F(CodeStoreTest, InstructionAcrossAPageBoundaryIsPatchedInItsSecondPage) {
  // mov ax, 1234h with its immediate's high byte at 1000:0200, the next 256-byte page.
  const uint16_t start = 0x01FE;
  loadAt(kCodeSeg, start, {0xB8, 0x34, 0x12, 0xF4});
  runToHalt();
  EXPECT_EQ(regs.ax(), 0x1234);
  mem.write8(kCodeSeg, 0x0200, 0x56);
  regs.ip = start;
  runToHalt();
  EXPECT_EQ(regs.ax(), 0x5634);
}

TEST_F(CodeStoreTest, HostWriteBetweenRunsTakesEffect) {
  load({0xB0, 0x01, 0xF4});  // mov al, 1; hlt
  runToHalt();
  mem.write8(kCodeSeg, kCodeStart + 1, 0x22);
  regs.ip = kCodeStart;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 0x22);
}

// A host word write whose second byte alone is decoded code takes effect: "mov al, 1"
// becomes "add al, 1" (04h written over B0h, its first byte 90h before the code).
TEST_F(CodeStoreTest, HostWordWriteHalfOverCodeTakesEffect) {
  load({0xB0, 0x01, 0xF4});  // mov al, 1; hlt
  runToHalt();
  mem.write16(kCodeSeg, kCodeStart - 1, 0x0490);
  regs.ip = kCodeStart;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 2);
}

// The host's word accesses wrap as the CPU's do: at offset FFFFh the high byte is at
// offset 0 of the segment, at linear FFFFFh it is at linear 0.
struct HostWordCase {
  const char* name;
  uint16_t seg, off;
  uint32_t lowAt, highAt;  // linear
};
class HostWordTest : public CpuFixture, public ::testing::WithParamInterface<HostWordCase> {};

TEST_P(HostWordTest, LandsWhereItsBytesWould) {
  const HostWordCase& k = GetParam();
  mem.write16(k.seg, k.off, 0xA55A);
  EXPECT_EQ(mem.data()[k.lowAt], 0x5A);
  EXPECT_EQ(mem.data()[k.highAt], 0xA5);
  EXPECT_EQ(mem.read16(k.seg, k.off), 0xA55A);
}

const HostWordCase kHostWords[] = {
    {"Plain", 0x1234, 0x0010, 0x12350, 0x12351},
    {"WrapsInsideTheSegment", 0x1234, 0xFFFF, 0x2233F, 0x12340},
    {"WrapsAtTheMegabyte", 0xF000, 0xFFFF, 0xFFFFF, 0xF0000},
    {"EndsAtTheMegabyte", 0xFFFF, 0x000E, 0xFFFFE, 0xFFFFF},
    {"WrapsPastTheMegabyte", 0xFFFF, 0x000F, 0xFFFFF, 0x00000},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostWordTest, ::testing::ValuesIn(kHostWords), CaseName());

// Host writes of several bytes whose first bytes are not decoded code, the code after them
// on the same page: "mov al, 1" at 1000:0142 becomes "add al, 1" (04h over B0h).
struct HostWriteCase {
  const char* name;
  void (*write)(AddressSpace& mem);
};
class HostWriteTest : public CpuFixture, public ::testing::WithParamInterface<HostWriteCase> {};

constexpr uint16_t kPatchedAt = 0x0142;

TEST_P(HostWriteTest, TakesEffectOnTheCodeItEndsOn) {
  loadAt(kCodeSeg, kPatchedAt, {0xB0, 0x01, 0xF4});  // mov al, 1; hlt
  runToHalt();
  GetParam().write(mem);
  regs.ip = kPatchedAt;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 2);
}

const HostWriteCase kHostWrites[] = {
    {"Word", [](AddressSpace& m) { m.write16(kCodeSeg, kPatchedAt - 1, 0x0490); }},
    {"Move",
     [](AddressSpace& m) {
       m.write16(kDataSeg, 0, 0x9090);
       m.write8(kDataSeg, 2, 0x04);
       m.move(AddressSpace::linear(kCodeSeg, kPatchedAt - 2), AddressSpace::linear(kDataSeg, 0), 3);
     }},
    // As a program loader lays an image over memory that held code, then tells.
    {"LoadedImage",
     [](AddressSpace& m) {
       const uint32_t at = AddressSpace::linear(kCodeSeg, kPatchedAt - 0x12);
       std::memset(m.data() + at, 0x90, 0x12);
       m.data()[at + 0x12] = 0x04;
       m.wrote(at, 0x13);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostWriteTest, ::testing::ValuesIn(kHostWrites), CaseName());

TEST_F(CodeStoreTest, RawWriteWithWroteTakesEffect) {
  load({0xB0, 0x01, 0xF4});
  runToHalt();
  const uint32_t at = AddressSpace::linear(kCodeSeg, kCodeStart + 1);
  mem.data()[at] = 0x33;
  mem.wrote(at, 1);
  regs.ip = kCodeStart;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 0x33);
}

TEST_F(CodeStoreTest, BulkMoveOverCodeTakesEffect) {
  load({0xB0, 0x01, 0xF4});
  runToHalt();
  mem.write16(kDataSeg, 0, 0x55B0);  // "mov al, 55h"
  mem.move(AddressSpace::linear(kCodeSeg, kCodeStart), AddressSpace::linear(kDataSeg, 0), 2);
  regs.ip = kCodeStart;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 0x55);
}

// An entry that writes "mov al, 44h" over the instruction after the INT, as DOS reading a
// file into the program's memory does.
EntryOutcome patchAfterReturn(void*, Cpu& cpu) {
  const Registers& r = cpu.regs();
  cpu.memory().write16(r.cs(), r.ip, 0x44B0);
  return EntryOutcome::resume();
}

TEST_F(CodeStoreTest, HostEntryWriteDuringTheRunTakesEffect) {
  constexpr uint16_t kEntrySeg = 0xF000;
  Cpu::layHostEntry(mem, kEntrySeg, 0);
  cpu.addHostEntry(kEntrySeg, 0, patchAfterReturn, nullptr);
  setVector(0x21, kEntrySeg, 0);
  // mov al, 1; jmp 0106h; (0104h) int 21h; (0106h) mov al, 2; hlt
  load({0xB0, 0x01, 0xEB, 0x02, 0xCD, 0x21, 0xB0, 0x02, 0xF4});
  runToHalt();  // decodes the code after the INT once, unpatched
  EXPECT_EQ(regs.ax() & 0xFF, 0x02);
  regs.ip = kCodeStart + 4;  // int 21h; the entry patches the next instruction
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 0x44);
}

EntryOutcome countCall(void* context, Cpu&) {
  ++*static_cast<int*>(context);
  return EntryOutcome::resume();
}

TEST_F(CodeStoreTest, HostEntryLaidOverDecodedCodeIsCalled) {
  // A far call to 2000:0000, where the code first is "mov al, 1; retf".
  constexpr uint16_t kTarget = 0x3000;
  loadAt(kTarget, 0, {0xB0, 0x01, 0xCB});
  load({0x9C, 0x9A, 0x00, 0x00, 0x00, 0x30, 0xF4});  // pushf; call far 3000:0000; hlt
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 1);
  int calls = 0;
  Cpu::layHostEntry(mem, kTarget, 0);  // the entry takes the frame pushf and the call built
  cpu.addHostEntry(kTarget, 0, countCall, &calls);
  regs.ax() = 0;
  regs.ip = kCodeStart;
  runToHalt();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(regs.ax(), 0);
}

// A loop that stores into its own block each turn has the block decoded again each turn,
// until the blocks reach the cache's bound: it is then emptied, and what had been decoded
// before (a block, the link to it, a CALL's return link) is decoded anew. Here a routine
// decoded before the emptying is patched after it, and its next call runs it patched.
TEST(CodeCacheBoundTest, EmptiedWhenFullAndDecodedAnew) {
  AddressSpace space;
  Cpu cpu{space};
  CpuCore core{space, cpu};  // its cache, as the run's, observes the stores
  // jmp S; B: mov al, 1; ret; nop; S: call B; call F; mov byte [cs:0103h], 2; call B; hlt
  const std::vector<uint8_t> main = {0xEB, 0x04, 0xB0, 0x01, 0xC3, 0x90, 0xE8, 0xF9,
                                     0xFF, 0xE8, 0xF4, 0x00, 0x2E, 0xC6, 0x06, 0x03,
                                     0x01, 0x02, 0xE8, 0xED, 0xFF, 0xF4};
  // F (0200h): mov si, 0; L: mov byte [cs:0209h], 90h (over the NOP after it); nop;
  // dec si; jnz L; ret: 65536 turns
  const std::vector<uint8_t> fill = {0xBE, 0x00, 0x00, 0x2E, 0xC6, 0x06, 0x09,
                                     0x02, 0x90, 0x90, 0x4E, 0x75, 0xF6, 0xC3};
  for (size_t i = 0; i < main.size(); ++i) {
    space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), main[i]);
  }
  for (size_t i = 0; i < fill.size(); ++i) {
    space.write8(kCodeSeg, static_cast<uint16_t>(0x0200 + i), fill[i]);
  }
  Registers& r = core.regs;
  r.cs() = kCodeSeg;
  r.ip = kCodeStart;
  r.ss() = kStackSeg;
  r.sp() = kStackTop;
  r.flags = 0xF002;
  bool emptied = false;
  size_t before = 0;
  RunResult result;
  for (int chunk = 0; chunk < 1000; ++chunk) {
    result = runInstructions(core, 4096);
    const size_t now = core.code.blockBytes();
    ASSERT_LE(now, kBlockBytesLimit);
    emptied = emptied || now < before;
    before = now;
    if (result.reason != StopReason::BudgetExhausted) break;
  }
  ASSERT_EQ(result.reason, StopReason::Halted);
  EXPECT_TRUE(emptied);
  // The first JMP's block, decoded before the emptying and not run since, is gone.
  EXPECT_EQ(core.code.find(AddressSpace::linear(kCodeSeg, kCodeStart)), nullptr);
  EXPECT_EQ(r.ax() & 0xFF, 2);
  EXPECT_EQ(r.si(), 0);
  EXPECT_EQ(r.sp(), kStackTop);
}

}  // namespace
}  // namespace rts86::host::test
