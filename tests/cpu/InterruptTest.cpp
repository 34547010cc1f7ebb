// Interrupt delivery: INT n, INT 3, INTO, IRET, raiseInterrupt(), the undefined opcode,
// and the instructions that do nothing here (ESC, WAIT, IN, OUT).

#include <algorithm>
#include <vector>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

class InterruptTest : public CpuFixture {};

TEST_F(InterruptTest, IntPushesFrameClearsIfTfAndJumpsThroughVector) {
  load({0xCD, 0x21});  // int 21h
  haltOn(0x21);
  regs.flags = 0xF002 | flag::IF | flag::CF;
  const RunResult r = runToHalt();
  EXPECT_TRUE(haltedInHandler(r, 0x21));
  EXPECT_EQ(stackWord(0), kCodeStart + 2);
  EXPECT_EQ(stackWord(1), kCodeSeg);
  EXPECT_EQ(stackWord(2), 0xF002 | flag::IF | flag::CF);
  EXPECT_EQ(regs.flags, 0xF002 | flag::CF);
  EXPECT_EQ(regs.sp(), kStackTop - 6);
}

TEST_F(InterruptTest, IretRestoresIpCsAndFlags) {
  load({0xCD, 0x40, 0xF4});        // int 40h; hlt
  setHandler(0x40, {0xF9, 0xCF});  // stc; iret
  regs.flags = 0xF002 | flag::IF;
  const RunResult r = runToHalt();
  EXPECT_EQ(r.cs, kCodeSeg);
  EXPECT_EQ(r.ip, kCodeStart + 2);
  EXPECT_EQ(regs.flags, 0xF002 | flag::IF);  // the handler's STC is undone by IRET
  EXPECT_EQ(regs.sp(), kStackTop);
  EXPECT_EQ(r.instructions, 4u);
}

// The frame of INT and IRET where the stack is plain and where its six bytes wrap at the
// end of SS or of the megabyte: each word lands where its push would put it, and IRET
// takes them back from there.
struct FrameCase {
  const char* name;
  uint16_t ss;
  uint16_t sp;
};
class FrameTest : public CpuFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, IntAndIretMoveTheFrameWordByWord) {
  const FrameCase& k = GetParam();
  load({0xCD, 0x40, 0xF4});  // int 40h; hlt
  setHandler(0x40, {0xCF});  // iret
  regs.ss() = k.ss;
  regs.sp() = k.sp;
  regs.flags = 0xF002 | flag::IF | flag::ZF;
  const RunResult r = runToHalt();
  EXPECT_EQ(r.ip, kCodeStart + 2);
  EXPECT_EQ(r.instructions, 3u);
  EXPECT_EQ(regs.sp(), k.sp);
  EXPECT_EQ(regs.flags, 0xF002 | flag::IF | flag::ZF);
  const auto below = [&](unsigned bytes) { return static_cast<uint16_t>(k.sp - bytes); };
  EXPECT_EQ(mem.read16(k.ss, below(6)), kCodeStart + 2);
  EXPECT_EQ(mem.read16(k.ss, below(4)), kCodeSeg);
  EXPECT_EQ(mem.read16(k.ss, below(2)), 0xF002 | flag::IF | flag::ZF);
}

const FrameCase kFrames[] = {
    {"Plain", kStackSeg, kStackTop},
    {"JustAboveTheSegmentStart", kStackSeg, 6},
    {"WrapsInsideTheSegment", kStackSeg, 4},
    {"EmptyStackWrapsToTheSegmentEnd", kStackSeg, 0},
    {"IpWordSplitAtTheSegmentEnd", kStackSeg, 5},
    {"FlagsAloneWrapToTheSegmentStart", kStackSeg, 2},
    {"FlagsAloneWrapAtTheMegabyte", 0xFFFF, 0x0012},
    {"WrapsAtTheMegabyte", 0xFFFF, 0x0013},
    {"EndsAtTheMegabyte", 0xFFFF, 0x0010},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrameTest, ::testing::ValuesIn(kFrames), CaseName());

// An INT to a handler that is a bare IRET runs with it as one where the budget holds
// both: a run of `budget` instructions of "int 40h; inc ax; hlt" stops where the
// instructions one at a time would, the frame written below SP either way. (The first
// run goes through the vector table; the second is the one that counts.)
struct BareIretCase {
  const char* name;
  uint64_t budget;
  uint16_t cs, ip, sp, ax;
};
class BareIretTest : public CpuFixture, public ::testing::WithParamInterface<BareIretCase> {};

TEST_P(BareIretTest, StopsWhereTheBudgetEnds) {
  const BareIretCase& k = GetParam();
  load({0xCD, 0x40, 0x40, 0xF4});  // int 40h; inc ax; hlt
  setHandler(0x40, {0xCF});        // iret
  runToHalt();
  regs.ip = kCodeStart;
  regs.ax() = 0;
  mem.write16(kStackSeg, kStackTop - 6, 0);
  regs.flags = 0xF002 | flag::IF | flag::CF;
  const RunResult r = cpu.run(k.budget);
  EXPECT_EQ(r.instructions, std::min<uint64_t>(k.budget, 4));
  EXPECT_EQ(r.cs, k.cs);
  EXPECT_EQ(r.ip, k.ip);
  EXPECT_EQ(regs.sp(), k.sp);
  EXPECT_EQ(regs.ax(), k.ax);
  EXPECT_EQ(regs.test(flag::IF), k.budget != 1);  // cleared by the INT, back after the IRET
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(mem.read16(kStackSeg, kStackTop - 6), kCodeStart + 2);
  EXPECT_EQ(mem.read16(kStackSeg, kStackTop - 4), kCodeSeg);
  EXPECT_EQ(mem.read16(kStackSeg, kStackTop - 2), 0xF002 | flag::IF | flag::CF);
}

const BareIretCase kBareIretCases[] = {
    {"IntOnly", 1, kHandlerSeg, 0x40 * 16, kStackTop - 6, 0},
    {"IntAndIret", 2, kCodeSeg, kCodeStart + 2, kStackTop, 0},
    {"ThroughTheIncrement", 3, kCodeSeg, kCodeStart + 3, kStackTop, 1},
    {"ToTheHalt", 100, kCodeSeg, kCodeStart + 3, kStackTop, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, BareIretTest, ::testing::ValuesIn(kBareIretCases), CaseName());

// What the handler is, and where the vector leads, is looked at in every run of the INT,
// not when its block was decoded: each case runs "int 40h; hlt" twice with one handler
// (the first through the vector table, the second as decoded), changes it, and runs it
// again.
struct HandlerChangeCase {
  const char* name;
  std::vector<uint8_t> first;  // the handler of the first run
  bool haltsFirst;             // whether the first run halts in the handler
  void (*change)(AddressSpace& mem);
  bool haltsThen;  // whether the run after the change halts in the handler (or after the INT)
};
class HandlerChangeTest : public CpuFixture,
                          public ::testing::WithParamInterface<HandlerChangeCase> {};

TEST_P(HandlerChangeTest, TheInterruptGoesWhereTheHandlerLeadsNow) {
  const HandlerChangeCase& k = GetParam();
  setHandler(0x41, {0xF4});  // hlt, for the cases that point the vector there
  setHandler(0x42, {0xCF});  // iret
  setHandler(0x40, k.first);
  load({0xCD, 0x40, 0xF4});  // int 40h; hlt (laid once: laying it again would decode it again)
  for (int run = 0; run < 3; ++run) {
    regs.cs() = kCodeSeg;
    regs.ip = kCodeStart;
    regs.sp() = kStackTop;
    if (run == 2) k.change(mem);
    const RunResult r = runToHalt();
    if ((run < 2 ? k.haltsFirst : k.haltsThen)) {
      EXPECT_TRUE(haltedInHandler(r, r.ip == 0x41 * 16 ? 0x41 : 0x40)) << "run " << run;
      EXPECT_EQ(regs.sp(), kStackTop - 6);
    } else {
      EXPECT_EQ(r.cs, kCodeSeg) << "run " << run;
      EXPECT_EQ(r.ip, kCodeStart + 2);
      EXPECT_EQ(regs.sp(), kStackTop);
    }
  }
}

const HandlerChangeCase kHandlerChanges[] = {
    {"IretBecomesHalt",
     {0xCF},
     false,
     [](AddressSpace& m) { m.write8(kHandlerSeg, 0x40 * 16, 0xF4); },
     true},
    {"HaltBecomesIret",
     {0xF4},
     true,
     [](AddressSpace& m) { m.write8(kHandlerSeg, 0x40 * 16, 0xCF); },
     false},
    {"VectorToAHalt",
     {0xCF},
     false,
     [](AddressSpace& m) { m.write16(0, 0x40 * 4, 0x41 * 16); },
     true},
    {"VectorToAnIret",
     {0xF4},
     true,
     [](AddressSpace& m) { m.write16(0, 0x40 * 4, 0x42 * 16); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HandlerChangeTest, ::testing::ValuesIn(kHandlerChanges),
                         CaseName());

// The INT's frame lands on its own handler: the IRET there is overwritten by the frame's
// CS (10F4h: its low byte F4h, HLT) before it is fetched, so the handler halts. (The
// first run, on the usual stack, goes through the vector table and decodes the IRET;
// laying it again leaves it undecoded, as a handler only ever run with its INT is.)
TEST_F(InterruptTest, FrameOverTheBareIretIsWhatRuns) {
  loadAt(0x10F4, 0x0100, {0xCD, 0x40, 0xF4});  // int 40h; hlt
  setHandler(0x40, {0xCF});
  runToHalt();
  setHandler(0x40, {0xCF});
  regs.ip = 0x0100;
  regs.ss() = kHandlerSeg;
  regs.sp() = 0x40 * 16 - 2 + 6;  // the frame's CS word at the handler
  const RunResult r = runToHalt();
  EXPECT_TRUE(haltedInHandler(r, 0x40));
  EXPECT_EQ(r.instructions, 2u);
}

// An interrupt frame whose last byte alone, FLAGS' high byte, lands on decoded code: the
// store takes effect however the frame is written. With DF set and IF clear that byte is
// F4h, so "mov al, 1; hlt" at 1000:0200 becomes a HLT there. The frame comes from an INT
// whose vector slot is empty (delivered through the vector table), the same INT once its
// slot is filled (its handler a bare IRET, run with it), and a divide error.
struct FrameTailCase {
  const char* name;
  std::vector<uint8_t> code;  // at kCodeStart, ending in HLT; vector 0 and 40h lead to IRETs
  bool slotFilledFirst;       // the code run once on the usual stack before
};
class FrameTailOverCodeTest : public CpuFixture,
                              public ::testing::WithParamInterface<FrameTailCase> {};

TEST_P(FrameTailOverCodeTest, FlagsHighByteOverDecodedCodeTakesEffect) {
  const FrameTailCase& k = GetParam();
  loadAt(kCodeSeg, 0x0200, {0xB0, 0x01, 0xF4});  // mov al, 1; hlt
  runToHalt();
  setHandler(0x00, {0xCF});
  setHandler(0x40, {0xCF});
  load(k.code);
  if (k.slotFilledFirst) runToHalt();
  regs.ip = kCodeStart;
  regs.sp() = 0x0201;  // the frame from 1000:01FB to 1000:0200
  regs.ss() = kCodeSeg;
  regs.flags = 0xF002 | flag::DF;
  runToHalt();
  ASSERT_EQ(mem.read8(kCodeSeg, 0x0200), 0xF4);
  regs.ip = 0x0200;
  regs.ax() = 0;
  const RunResult r = runToHalt();
  EXPECT_EQ(r.ip, 0x0200);
  EXPECT_EQ(regs.ax(), 0);
}

const FrameTailCase kFrameTails[] = {
    {"IntThroughTheVectorTable", {0xCD, 0x40, 0xF4}, false},
    {"IntWithItsSlotFilled", {0xCD, 0x40, 0xF4}, true},
    {"DivideError", {0xF6, 0xF3, 0xF4}, false},  // div bl, BL = 0
};

INSTANTIATE_TEST_SUITE_P(Cases, FrameTailOverCodeTest, ::testing::ValuesIn(kFrameTails),
                         CaseName());

TEST_F(InterruptTest, Int3AndIntoUseVectorsThreeAndFour) {
  load({0xCC});
  haltOn(3);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 3));
  EXPECT_EQ(stackWord(0), kCodeStart + 1);

  load({0xCE, 0xF4});  // into without OF: falls through
  regs.sp() = kStackTop;
  haltOn(4);
  const RunResult r = runToHalt();
  EXPECT_EQ(r.cs, kCodeSeg);
  EXPECT_EQ(r.ip, kCodeStart + 1);

  load({0xCE});
  regs.flags |= flag::OF;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 4));
  EXPECT_EQ(stackWord(0), kCodeStart + 1);
}

TEST_F(InterruptTest, RaiseInterruptDeliversBeforeRun) {
  load({0x90});
  haltOn(0x1C);
  regs.flags = 0xF002 | flag::IF;
  cpu.raiseInterrupt(0x1C);
  EXPECT_EQ(regs.cs(), kHandlerSeg);
  EXPECT_EQ(regs.ip, 0x1C * 16);
  EXPECT_EQ(stackWord(0), kCodeStart);
  EXPECT_EQ(stackWord(2), 0xF002 | flag::IF);
  EXPECT_FALSE(regs.test(flag::IF));
}

// A run that ends right after a segment register load (MOV or POP) says that interrupts
// are held off, so that the host delivers none between the load of SS and that of SP;
// the instruction after the load ends the hold. Each case runs `code` from kCodeStart for
// `budget` instructions, with AX and the word on the stack the stack segment.
struct HeldOffCase {
  const char* name;
  std::vector<uint8_t> code;
  uint64_t budget;
  bool held;
};
class InterruptsHeldOffTest : public CpuFixture,
                              public ::testing::WithParamInterface<HeldOffCase> {};

TEST_P(InterruptsHeldOffTest, AfterASegmentLoadOnly) {
  const HeldOffCase& k = GetParam();
  load(k.code);
  regs.ax() = kStackSeg;
  regs.sp() = kStackTop - 2;
  mem.write16(kStackSeg, kStackTop - 2, kStackSeg);
  for (const char* run : {"first run", "run again"}) {  // the second with its code decoded
    SCOPED_TRACE(run);
    regs.ip = kCodeStart;
    regs.sp() = kStackTop - 2;
    const RunResult r = cpu.run(k.budget);
    EXPECT_EQ(r.instructions, k.budget);
    EXPECT_EQ(cpu.interruptsHeldOff(), k.held);
  }
}

const HeldOffCase kHeldOffCases[] = {
    {"MovSs", {0x8E, 0xD0, 0x89, 0xDC, 0x90}, 1, true},  // mov ss, ax; mov sp, bx; nop
    {"MovSsThenMovSp", {0x8E, 0xD0, 0x89, 0xDC, 0x90}, 2, false},
    {"PopSs", {0x17, 0x90, 0x90}, 1, true},
    {"PopDs", {0x1F, 0x90, 0x90}, 1, true},
    {"MovSsAfterOtherInstructions", {0x90, 0x40, 0x8E, 0xD0, 0x90}, 3, true},
    {"InstructionsAfterMovSs", {0x90, 0x8E, 0xD0, 0x40, 0x40, 0x90}, 4, false},
    {"MovFromSs", {0x8C, 0xD0, 0x90}, 1, false},
    {"PushSs", {0x16, 0x90}, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, InterruptsHeldOffTest, ::testing::ValuesIn(kHeldOffCases),
                         CaseName());

// The single step while interrupts are held off: the run that ends after MOV SS with TF
// set takes no trap, and the next run traps after the MOV SP.
TEST_F(InterruptTest, TrapHeldOffAcrossRuns) {
  load({0x8E, 0xD0, 0x89, 0xDC, 0x90});  // mov ss, ax; mov sp, bx; nop
  haltOn(1);
  regs.ax() = kStackSeg;
  regs.bx() = kStackTop - 0x10;
  regs.flags = 0xF002 | flag::TF;
  EXPECT_EQ(step().ip, kCodeStart + 2);
  EXPECT_TRUE(cpu.interruptsHeldOff());
  EXPECT_TRUE(haltedInHandler(runToHalt(), 1));
  EXPECT_EQ(stackWord(0), kCodeStart + 4);
  EXPECT_EQ(regs.sp(), kStackTop - 0x16);
}

struct UndefinedCase {
  const char* name;
  std::vector<uint8_t> code;
};

class UndefinedOpcodeTest : public CpuFixture,
                            public ::testing::WithParamInterface<UndefinedCase> {};

TEST_P(UndefinedOpcodeTest, RaisesInterruptSixAtTheInstruction) {
  load(GetParam().code);
  haltOn(6);
  const uint16_t spBefore = regs.sp();
  EXPECT_TRUE(haltedInHandler(runToHalt(), 6));
  EXPECT_EQ(stackWord(0), kCodeStart);
  EXPECT_EQ(stackWord(1), kCodeSeg);
  EXPECT_EQ(regs.sp(), spBefore - 6);
}

const UndefinedCase kUndefinedCases[] = {
    {"Opcode0F", {0x0F, 0x00}},
    {"Opcode63", {0x63, 0xC0}},
    {"Opcode64", {0x64}},
    {"Opcode67", {0x67}},
    {"OpcodeF1", {0xF1}},
    {"HostEntryBytesUnregistered", {0x0F, 0x0B}},
    {"PrefixedKeepsPrefixInReturnAddress", {0x2E, 0x63, 0xC0}},
    {"RepPrefixed", {0xF3, 0x26, 0x0F, 0x0B}},
    {"IncDecGroupSlash2", {0xFE, 0xD0}},
    {"GroupFFSlash7", {0xFF, 0xF8}},
    {"PopSlash1", {0x8F, 0xC8}},
    {"MovImmediateSlash1", {0xC6, 0xC8, 0x00}},
    {"MovFromSegmentAlias", {0x8C, 0xE0}},
    {"MovToCs", {0x8E, 0xC8}},
    {"LeaRegister", {0x8D, 0xC0}},
    {"LdsRegister", {0xC5, 0xC0}},
    {"BoundRegister", {0x62, 0xC0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UndefinedOpcodeTest, ::testing::ValuesIn(kUndefinedCases),
                         CaseName());

TEST_F(InterruptTest, NoCoprocessorAndNoDevices) {
  load({0xD9, 0x07,              // fld dword [bx]: decoded and ignored
        0xDD, 0x86, 0x34, 0x12,  // fld qword [bp+1234h]
        0x9B,                    // wait
        0xE4, 0x60,              // in al, 60h
        0xED,                    // in ax, dx
        0xE6, 0x61,              // out 61h, al
        0xEF,                    // out dx, ax
        0xF4});
  regs.flags = 0xF002 | flag::CF;
  const RunResult r = runToHalt();
  EXPECT_EQ(r.instructions, 8u);
  EXPECT_EQ(regs.ax(), 0xFFFF);
  EXPECT_EQ(regs.flags, 0xF002 | flag::CF);
}

TEST_F(InterruptTest, FlagInstructions) {
  load({0xF9, 0xF5, 0xFD, 0xFB, 0xF5, 0xFC, 0xFA, 0xF8});
  step(4);  // stc; cmc; std; sti
  EXPECT_EQ(regs.flags, 0xF002 | flag::DF | flag::IF);
  step(4);  // cmc; cld; cli; clc
  EXPECT_EQ(regs.flags, 0xF002);
}

TEST_F(InterruptTest, SalcCopiesCarryIntoAl) {
  load({0xD6, 0xF9, 0xD6});
  regs.ax() = 0x1234;
  step();
  EXPECT_EQ(regs.ax(), 0x1200);
  step(2);
  EXPECT_EQ(regs.ax(), 0x12FF);
}

}  // namespace
}  // namespace rts86::host::test
