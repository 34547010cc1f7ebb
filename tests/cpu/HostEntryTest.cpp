// Host entries: called directly when an interrupt's vector points at one, or after taking
// the interrupt frame apart when execution reaches one; and their outcomes.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

constexpr uint16_t kEntrySeg = 0xF000;
constexpr uint16_t kEntryOff = 0x0100;

struct EntryLog {
  int calls = 0;
  Registers seen;
  uint16_t stackTop = 0;  // the word at SS:SP when called
  EntryOutcome outcome = EntryOutcome::resume();
  uint16_t setAx = 0x0BAD;
  bool setCarry = true;
};

EntryOutcome recordingEntry(void* context, Cpu& cpu) {
  auto& log = *static_cast<EntryLog*>(context);
  ++log.calls;
  log.seen = cpu.regs();
  log.stackTop = cpu.memory().read16(cpu.regs().ss(), cpu.regs().sp());
  cpu.regs().ax() = log.setAx;
  cpu.regs().set(flag::CF, log.setCarry);
  return log.outcome;
}

class HostEntryTest : public CpuFixture {
 protected:
  HostEntryTest() {
    Cpu::layHostEntry(mem, kEntrySeg, kEntryOff);
    cpu.addHostEntry(kEntrySeg, kEntryOff, recordingEntry, &log);
  }
  EntryLog log;
};

TEST_F(HostEntryTest, IntCallsEntryDirectlyWithoutFrame) {
  load({0xCD, 0x60, 0xF4});  // int 60h; hlt
  setVector(0x60, kEntrySeg, kEntryOff);
  regs.flags = 0xF002 | flag::IF | flag::ZF;
  const RunResult r = runToHalt();
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.seen.cs(), kCodeSeg);
  EXPECT_EQ(log.seen.ip, kCodeStart + 2);
  EXPECT_EQ(log.seen.sp(), kStackTop);
  EXPECT_EQ(log.seen.flags, 0xF002 | flag::IF | flag::ZF);  // IF not cleared
  EXPECT_EQ(r.ip, kCodeStart + 2);
  EXPECT_EQ(regs.ax(), 0x0BAD);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.sp(), kStackTop);
  EXPECT_EQ(r.instructions, 2u);
}

TEST_F(HostEntryTest, AnyAliasOfTheLinearAddressIsTheEntry) {
  load({0xCD, 0x60, 0xF4});
  setVector(0x60, kEntrySeg + 0x10, kEntryOff - 0x100);
  runToHalt();
  EXPECT_EQ(log.calls, 1);
}

TEST_F(HostEntryTest, FarCallAfterPushfFindsTheFrame) {
  load({0x9C,                                                                      // pushf
        0x9A, kEntryOff & 0xFF, kEntryOff >> 8, kEntrySeg & 0xFF, kEntrySeg >> 8,  // call far
        0xF4});
  regs.flags = 0xF002 | flag::SF;
  runToHalt();
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.seen.cs(), kCodeSeg);
  EXPECT_EQ(log.seen.ip, kCodeStart + 6);
  EXPECT_EQ(log.seen.sp(), kStackTop);
  EXPECT_EQ(log.seen.flags, 0xF002 | flag::SF);
}

TEST_F(HostEntryTest, IretIntoEntryFindsTheNextFrame) {
  // The outer frame returns to the HLT; the inner one leads into the entry.
  load({0x9C, 0x0E, 0x68, 0x0E, 0x01,  // pushf; push cs; push 010Eh
        0x9C, 0x68, 0x00, 0xF0,        // pushf; push 0F000h
        0x68, 0x00, 0x01,              // push 0100h
        0xCF,                          // iret
        0x90, 0xF4});                  // 010Dh: nop; 010Eh: hlt
  const RunResult r = runToHalt();
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.seen.ip, 0x010E);
  EXPECT_EQ(log.seen.sp(), kStackTop);
  EXPECT_EQ(r.ip, 0x010E);
}

TEST_F(HostEntryTest, ClientHandlerChainingToEntrySeesTheOriginalFrame) {
  // int 60h -> client handler at 5000:0600 -> inc dx; jmp far to the entry.
  load({0xCD, 0x60, 0xF4});
  loadAt(kHandlerSeg, 0x0600,
         {0x42, 0xEA, kEntryOff & 0xFF, kEntryOff >> 8, kEntrySeg & 0xFF, kEntrySeg >> 8});
  regs.cs() = kCodeSeg;
  regs.ip = kCodeStart;
  setVector(0x60, kHandlerSeg, 0x0600);
  regs.flags = 0xF002 | flag::IF;
  const RunResult r = runToHalt();
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.seen.ip, kCodeStart + 2);
  EXPECT_EQ(log.seen.flags, 0xF002 | flag::IF);  // as pushed by the INT
  EXPECT_EQ(log.seen.dx(), 1);
  EXPECT_EQ(r.ip, kCodeStart + 2);
}

TEST_F(HostEntryTest, EntryChangesToControlRegistersAreFollowed) {
  load({0xCD, 0x60, 0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  loadAt(0x6000, 0x0000, {0x50, 0xF4});  // push ax; hlt
  regs.cs() = kCodeSeg;
  regs.ip = kCodeStart;
  cpu.addHostEntry(
      kEntrySeg, kEntryOff,
      [](void*, Cpu& c) {
        c.regs().cs() = 0x6000;
        c.regs().ip = 0;
        c.regs().ss() = 0x7000;
        c.regs().sp() = 0x0100;
        c.regs().ax() = 0x4242;
        return EntryOutcome::resume();
      },
      nullptr);
  const RunResult r = runToHalt();
  EXPECT_EQ(r.cs, 0x6000);
  EXPECT_EQ(mem.read16(0x7000, 0x00FE), 0x4242);
}

TEST_F(HostEntryTest, RaiseOutcomeDeliversWithEntrysReturnAddress) {
  load({0xCD, 0x60, 0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  haltOn(0);
  log.outcome = EntryOutcome::raise(0);
  regs.flags = 0xF002 | flag::IF;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 0));
  EXPECT_EQ(stackWord(0), kCodeStart + 2);
  EXPECT_EQ(stackWord(1), kCodeSeg);
  EXPECT_EQ(stackWord(2), 0xF002 | flag::IF | flag::CF);  // the flags the entry left
}

TEST_F(HostEntryTest, RaiseOutcomeIntoAnotherEntry) {
  load({0xCD, 0x60, 0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  EntryLog second;
  Cpu::layHostEntry(mem, kEntrySeg, 0x0200);
  cpu.addHostEntry(kEntrySeg, 0x0200, recordingEntry, &second);
  setVector(0x00, kEntrySeg, 0x0200);
  log.outcome = EntryOutcome::raise(0);
  const RunResult r = runToHalt();
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.seen.ip, kCodeStart + 2);
  EXPECT_EQ(second.seen.sp(), kStackTop);
  EXPECT_EQ(r.ip, kCodeStart + 2);
  // The raised interrupt goes through its frame, so the second entry is reached by an
  // instruction of its own (the INT, the entry's bytes, the HLT): a chain of entries
  // costs instructions and cannot loop inside one.
  EXPECT_EQ(r.instructions, 3u);
}

TEST_F(HostEntryTest, StopOutcomeEndsTheRun) {
  load({0xCD, 0x60, 0x90, 0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  log.outcome = EntryOutcome::stop();
  const RunResult r = step(100);
  EXPECT_EQ(r.reason, StopReason::StoppedByHost);
  EXPECT_EQ(r.ip, kCodeStart + 2);
  EXPECT_EQ(r.instructions, 1u);
  EXPECT_STREQ(stopReasonName(r.reason), "stopped by host");
}

TEST_F(HostEntryTest, ProcessorInterruptReachesEntryDirectly) {
  load({0xF6, 0xF3, 0xF4});  // div bl, BL = 0
  setVector(0, kEntrySeg, kEntryOff);
  regs.ax() = 0x1234;
  runToHalt();
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.seen.ip, kCodeStart + 2);
  EXPECT_EQ(log.seen.ax(), 0x1234);
}

TEST_F(HostEntryTest, VectorMovedAwayFromEntryIsFollowed) {
  load({0xCD, 0x60, 0xCD, 0x60});
  setVector(0x60, kEntrySeg, kEntryOff);
  step();
  EXPECT_EQ(log.calls, 1);
  haltOn(0x60);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 0x60));
  EXPECT_EQ(log.calls, 1);
}

TEST_F(HostEntryTest, RemovedEntryIsAnUndefinedOpcode) {
  load({0xCD, 0x60});
  setVector(0x60, kEntrySeg, kEntryOff);
  cpu.removeHostEntry(kEntrySeg, kEntryOff);
  EXPECT_FALSE(cpu.isHostEntry(kEntrySeg, kEntryOff));
  haltOn(6);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 6));
  EXPECT_EQ(stackWord(0), kEntryOff);
  EXPECT_EQ(stackWord(1), kEntrySeg);
  EXPECT_EQ(log.calls, 0);
}

// An entry removed after an INT has reached it: the vector's bytes are then the undefined
// 0F 0B, and the entry is never called again.
TEST_F(HostEntryTest, EntryRemovedAfterUseIsAnUndefinedOpcode) {
  load({0xCD, 0x60, 0xCD, 0x60, 0xF4});  // int 60h; int 60h; hlt
  setVector(0x60, kEntrySeg, kEntryOff);
  step(2);
  ASSERT_EQ(log.calls, 2);
  cpu.removeHostEntry(kEntrySeg, kEntryOff);
  haltOn(6);
  regs.ip = kCodeStart;
  EXPECT_TRUE(haltedInHandler(runToHalt(), 6));
  EXPECT_EQ(stackWord(0), kEntryOff);
  EXPECT_EQ(stackWord(1), kEntrySeg);
  EXPECT_EQ(log.calls, 2);
}

// An entry registered at the address a vector already led to, after the program's own
// handler there has run: the next INT calls the entry directly, without a frame, in the
// INT's own instruction, counted or not.
TEST_F(HostEntryTest, EntryLaidWhereTheVectorLedIsCalledDirectly) {
  constexpr uint16_t kAt = 0x61 * 16;
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "counted" : "plain");
    load({0xCD, 0x61, 0xF4});  // int 61h; hlt
    setHandler(0x61, {0xCF});  // iret
    for (int run = 0; run < 2; ++run) {
      regs.ip = kCodeStart;
      EXPECT_EQ(runToHalt().instructions, 3u);
    }
    Cpu::layHostEntry(mem, kHandlerSeg, kAt);
    log.calls = 0;
    if (counted) {
      mem.write16(kDataSeg, 0x0010, 1);
      cpu.addCountedHostEntry(kHandlerSeg, kAt, kDataSeg, 0x0010, recordingEntry, &log);
    } else {
      cpu.addHostEntry(kHandlerSeg, kAt, recordingEntry, &log);
    }
    regs.ip = kCodeStart;
    const RunResult r = runToHalt();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.seen.sp(), kStackTop);
    EXPECT_EQ(r.instructions, 2u);
    cpu.removeHostEntry(kHandlerSeg, kAt);
  }
}

// A counted entry registered again at its address as a plain one: an INT that found the
// counted one calls the plain one each time, its old word left alone.
TEST_F(HostEntryTest, EntryRegisteredAgainWithoutItsCountdownIsCalled) {
  load({0xCD, 0x60, 0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  mem.write16(kDataSeg, 0x0010, 100);
  cpu.addCountedHostEntry(kEntrySeg, kEntryOff, kDataSeg, 0x0010, recordingEntry, &log);
  for (int run = 0; run < 2; ++run) {
    regs.ip = kCodeStart;
    runToHalt();
  }
  ASSERT_EQ(log.calls, 0);
  ASSERT_EQ(mem.read16(kDataSeg, 0x0010), 98);
  cpu.addHostEntry(kEntrySeg, kEntryOff, recordingEntry, &log);
  for (int run = 0; run < 2; ++run) {
    regs.ip = kCodeStart;
    runToHalt();
  }
  EXPECT_EQ(log.calls, 2);
  EXPECT_EQ(mem.read16(kDataSeg, 0x0010), 98);
}

// Cpu::raiseInterrupt delivers through the vector table even where the vector leads to an
// entry: the frame is pushed and CS:IP loaded, and the entry is called by the next run,
// which takes the frame apart, so that it sees the interrupted CS:IP and stack.
TEST_F(HostEntryTest, HostRaisedInterruptReachesTheEntryThroughItsFrame) {
  load({0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  regs.flags = 0xF002 | flag::IF;
  cpu.raiseInterrupt(0x60);
  EXPECT_EQ(log.calls, 0);
  EXPECT_EQ(regs.cs(), kEntrySeg);
  EXPECT_EQ(regs.ip, kEntryOff);
  EXPECT_EQ(regs.sp(), kStackTop - 6);
  const RunResult r = runToHalt();
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.seen.cs(), kCodeSeg);
  EXPECT_EQ(log.seen.ip, kCodeStart);
  EXPECT_EQ(log.seen.sp(), kStackTop);
  EXPECT_EQ(log.seen.flags, 0xF002 | flag::IF);
  EXPECT_EQ(r.ip, kCodeStart);
  EXPECT_EQ(r.instructions, 2u);
}

// The flags an entry sees are those the program's instructions left, not those it was
// started with; what the entry leaves is what the program goes on with.
TEST_F(HostEntryTest, EntrySeesTheFlagsTheProgramComputed) {
  load({0x31, 0xC0, 0xCD, 0x60, 0x72, 0x01, 0xF4, 0xF4});  // xor ax, ax; int 60h; jc +1; hlt
  setVector(0x60, kEntrySeg, kEntryOff);
  for (const char* slot : {"slot empty", "slot filled"}) {
    SCOPED_TRACE(slot);
    regs.ip = kCodeStart;
    regs.flags = 0xF002 | flag::CF | flag::SF;
    const RunResult r = runToHalt();
    EXPECT_EQ(log.seen.flags, 0xF002 | flag::ZF | flag::PF);
    EXPECT_EQ(r.ip, kCodeStart + 7);  // the entry's carry taken by the JC
    EXPECT_EQ(regs.flags, 0xF002 | flag::ZF | flag::PF | flag::CF);
  }
}

// Bytes that are not an entry's instruction, at or before a registered address: the
// undefined opcode, its return address the instruction's first byte, and no call.
struct NotAnEntryCase {
  const char* name;
  std::vector<uint8_t> bytes;  // laid from `at`
  uint16_t at;                 // in kEntrySeg; the program jumps there
};
class NotAnEntryTest : public HostEntryTest,
                       public ::testing::WithParamInterface<NotAnEntryCase> {};

TEST_P(NotAnEntryTest, IsTheUndefinedOpcode) {
  const NotAnEntryCase& k = GetParam();
  loadAt(kEntrySeg, k.at, k.bytes);
  load({0xEA, static_cast<uint8_t>(k.at), static_cast<uint8_t>(k.at >> 8), kEntrySeg & 0xFF,
        kEntrySeg >> 8});  // jmp far kEntrySeg:at
  haltOn(6);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 6));
  EXPECT_EQ(stackWord(0), k.at);
  EXPECT_EQ(stackWord(1), kEntrySeg);
  EXPECT_EQ(log.calls, 0);
}

const NotAnEntryCase kNotAnEntryCases[] = {
    // The entry's bytes as the second part of an instruction that starts before them.
    {"PrefixedEntryBytes", {0x2E, 0x0F, 0x0B}, kEntryOff - 1},
    {"RepeatPrefixedEntryBytes", {0xF3, 0x0F, 0x0B}, kEntryOff - 1},
    // The entry's address with its second byte overwritten.
    {"SecondByteChanged", {0x0F, 0x00}, kEntryOff},
};

INSTANTIATE_TEST_SUITE_P(Cases, NotAnEntryTest, ::testing::ValuesIn(kNotAnEntryCases), CaseName());

TEST_F(HostEntryTest, RequestStopFromEntryEndsTheRunAfterIt) {
  load({0xCD, 0x60, 0x90, 0xF4});
  setVector(0x60, kEntrySeg, kEntryOff);
  cpu.addHostEntry(
      kEntrySeg, kEntryOff,
      [](void*, Cpu& c) {
        c.requestStop();
        return EntryOutcome::resume();
      },
      nullptr);
  const RunResult r = step(100);
  EXPECT_EQ(r.reason, StopReason::StoppedByHost);
  EXPECT_EQ(r.ip, kCodeStart + 2);
  EXPECT_EQ(runToHalt().instructions, 2u);  // the request was used up
}

// How the run goes on after an entry reached by INT, whatever the entry did to the
// registers and memory: each case runs "int 60h; mov ax, 1111h; hlt" with the INT's slot
// not yet filled, then filled, and with the INT decoded while its vector led to a handler
// of the program (the INT then ends its block), then turned to the entry.
enum class EntryDoes : uint8_t {
  nothing,
  movesCs,
  movesIp,
  storesIntoNextInstruction,
  setsTrap,
  requestsStop,
  returnsStop
};
struct ReturnCase {
  const char* name;
  EntryDoes does;
  StopReason reason;
  uint16_t cs, ip, ax;  // at the stop; ax 0 where the MOV does not run
};
class EntryReturnTest : public CpuFixture, public ::testing::WithParamInterface<ReturnCase> {};

EntryOutcome entryDoing(void* context, Cpu& cpu) {
  Registers& r = cpu.regs();
  switch (*static_cast<const EntryDoes*>(context)) {
    case EntryDoes::nothing:
      break;
    case EntryDoes::movesCs:  // to where the same IP holds other code
      r.cs() = 0x6000;
      break;
    case EntryDoes::movesIp:  // past the MOV
      r.ip = static_cast<uint16_t>(r.ip + 3);
      break;
    case EntryDoes::storesIntoNextInstruction:
      cpu.memory().write16(r.cs(), static_cast<uint16_t>(r.ip + 1), 0x3333);
      break;
    case EntryDoes::setsTrap:
      r.flags |= flag::TF;
      break;
    case EntryDoes::requestsStop:
      cpu.requestStop();
      break;
    case EntryDoes::returnsStop:
      return EntryOutcome::stop();
  }
  return EntryOutcome::resume();
}

TEST_P(EntryReturnTest, GoesOnWhereTheEntryLeftIt) {
  const ReturnCase& k = GetParam();
  Cpu::layHostEntry(mem, kEntrySeg, kEntryOff);
  cpu.addHostEntry(kEntrySeg, kEntryOff, entryDoing, const_cast<EntryDoes*>(&k.does));
  loadAt(0x6000, kCodeStart + 2, {0xB8, 0x22, 0x22, 0xF4});  // mov ax, 2222h; hlt
  haltOn(1);
  const auto runOnce = [&] {
    regs.cs() = kCodeSeg;
    regs.ip = kCodeStart;
    regs.sp() = kStackTop;
    regs.flags = 0xF002;
    regs.ax() = 0;
    return cpu.run(100);
  };
  const auto expectStop = [&](const RunResult& r) {
    EXPECT_EQ(r.reason, k.reason);
    EXPECT_EQ(r.cs, k.cs);
    EXPECT_EQ(r.ip, k.ip);
    EXPECT_EQ(regs.ax(), k.ax);
  };
  const std::initializer_list<uint8_t> program = {0xCD, 0x60, 0xB8, 0x11, 0x11, 0xF4};
  for (const char* slot : {"slot empty", "slot filled"}) {
    SCOPED_TRACE(slot);
    load(program);
    setVector(0x60, kEntrySeg, kEntryOff);
    expectStop(runOnce());
  }
  SCOPED_TRACE("decoded ending its block");
  load(program);
  setHandler(0x60, {0x90, 0xCF});  // nop; iret
  EXPECT_EQ(runOnce().reason, StopReason::Halted);
  setVector(0x60, kEntrySeg, kEntryOff);
  expectStop(runOnce());
}

const ReturnCase kReturnCases[] = {
    {"Resumes", EntryDoes::nothing, StopReason::Halted, kCodeSeg, kCodeStart + 5, 0x1111},
    {"MovesCs", EntryDoes::movesCs, StopReason::Halted, 0x6000, kCodeStart + 5, 0x2222},
    {"MovesIp", EntryDoes::movesIp, StopReason::Halted, kCodeSeg, kCodeStart + 5, 0},
    {"StoresIntoTheNextInstruction", EntryDoes::storesIntoNextInstruction, StopReason::Halted,
     kCodeSeg, kCodeStart + 5, 0x3333},
    // The trap comes after the instruction the entry returns to.
    {"SetsTheTrapFlag", EntryDoes::setsTrap, StopReason::Halted, kHandlerSeg, 0x0010, 0x1111},
    {"RequestsAStop", EntryDoes::requestsStop, StopReason::StoppedByHost, kCodeSeg, kCodeStart + 2,
     0},
    {"ReturnsStop", EntryDoes::returnsStop, StopReason::StoppedByHost, kCodeSeg, kCodeStart + 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, EntryReturnTest, ::testing::ValuesIn(kReturnCases), CaseName());

// A counted entry: while its word less one stays above 0 the CPU stores that and goes on,
// the entry not called and nothing else changed; otherwise the entry is called and finds
// the word as it was. Each case runs "int 60h; hlt" three times: through the vector
// table, as decoded, and traced (TF set), with the word set to `before` each time.
struct CountedCase {
  const char* name;
  uint16_t counterOff;  // in counterSeg
  uint16_t before;
  bool called;
  uint16_t after;
  uint16_t counterSeg = kDataSeg;
};
class CountedEntryTest : public CpuFixture, public ::testing::WithParamInterface<CountedCase> {};

TEST_P(CountedEntryTest, CountsDownOrCallsTheEntry) {
  const CountedCase& k = GetParam();
  EntryLog log;
  log.setAx = 0;
  log.setCarry = false;
  Cpu::layHostEntry(mem, kEntrySeg, kEntryOff);
  cpu.addCountedHostEntry(kEntrySeg, kEntryOff, k.counterSeg, k.counterOff, recordingEntry, &log);
  setVector(0x60, kEntrySeg, kEntryOff);
  setHandler(1, {0xCF});  // the single-step interrupt returns at once
  // The byte after the data segment's end, which a word at offset FFFFh must not take.
  mem.write8(kDataSeg + 0x1000, 0, 0x22);
  load({0xCD, 0x60, 0xF4});  // int 60h; hlt
  constexpr uint16_t kRuns[] = {0xF002 | flag::ZF, 0xF002 | flag::ZF, 0xF002 | flag::TF};
  for (const uint16_t flags : kRuns) {
    SCOPED_TRACE(flags);
    regs.cs() = kCodeSeg;
    regs.ip = kCodeStart;
    regs.flags = flags;
    regs.ax() = 0x1234;
    log.calls = 0;
    mem.write16(k.counterSeg, k.counterOff, k.before);
    const RunResult r = runToHalt();
    EXPECT_EQ(r.ip, kCodeStart + 2);
    EXPECT_EQ(log.calls, k.called ? 1 : 0);
    EXPECT_EQ(mem.read16(k.counterSeg, k.counterOff), k.called ? k.before : k.after);
    EXPECT_EQ(regs.ax(), k.called ? 0 : 0x1234);
    EXPECT_EQ(regs.flags, flags);
  }
}

const CountedCase kCountedCases[] = {
    {"CountsDown", 0x0010, 100, false, 99},
    {"FromTheTop", 0x0010, 0x7FFF, false, 0x7FFE},
    {"ReachingZeroCalls", 0x0010, 1, true, 0},
    {"AtZeroCalls", 0x0010, 0, true, 0},
    {"NegativeCalls", 0x0010, 0xFFF6, true, 0},
    {"AboveTheMostNegativeCalls", 0x0010, 0x8001, true, 0},
    {"MostNegativeWrapsToTheTop", 0x0010, 0x8000, false, 0x7FFF},  // as a word decrement does
    {"WordWrapsInsideItsSegment", 0xFFFF, 0x0100, false, 0x00FF},
    // The word's high byte at linear 0 (vector 0's low byte, which nothing here raises).
    {"WordWrapsAtTheMegabyte", 0x000F, 0x0105, false, 0x0104, 0xFFFF},
    {"NegativeWordWrapsAtTheMegabyte", 0x000F, 0xFF05, true, 0, 0xFFFF},
};

INSTANTIATE_TEST_SUITE_P(Cases, CountedEntryTest, ::testing::ValuesIn(kCountedCases), CaseName());

// A counted entry reached with its frame on the stack (a far call after PUSHF) counts down
// as one reached by INT does: the frame is taken apart and the word stored while it stays
// above 0, and the entry is called when it does not.
TEST_F(HostEntryTest, CountedEntryReachedByAFarCallCountsDown) {
  Cpu::layHostEntry(mem, kEntrySeg, 0x0200);
  cpu.addCountedHostEntry(kEntrySeg, 0x0200, kDataSeg, 0x0010, recordingEntry, &log);
  load({0x9C, 0x9A, 0x00, 0x02, kEntrySeg & 0xFF, kEntrySeg >> 8, 0xF4});  // pushf; call far
  mem.write16(kDataSeg, 0x0010, 2);
  constexpr int kCalls[] = {0, 1};  // 2 counted down to 1; then 1 reaching 0 calls the entry
  for (const int calls : kCalls) {
    regs.ip = kCodeStart;
    const RunResult r = runToHalt();
    EXPECT_EQ(r.ip, kCodeStart + 6);
    EXPECT_EQ(regs.sp(), kStackTop);
    EXPECT_EQ(log.calls, calls);
    EXPECT_EQ(mem.read16(kDataSeg, 0x0010), 1);
  }
}

// The countdown word is the immediate of the next, already decoded, instruction: the
// store takes effect from that instruction on.
TEST_F(HostEntryTest, CountedWordOverDecodedCodeTakesEffect) {
  Cpu::layHostEntry(mem, kEntrySeg, 0x0200);
  cpu.addCountedHostEntry(kEntrySeg, 0x0200, kCodeSeg, kCodeStart + 3, recordingEntry, &log);
  setVector(0x61, kEntrySeg, 0x0200);
  load({0xCD, 0x61, 0xB8, 0x05, 0x00, 0xF4});  // int 61h; mov ax, 0005h; hlt
  constexpr uint16_t kExpected[] = {4, 3};     // through the vector table, then as decoded
  for (const uint16_t expected : kExpected) {
    regs.ip = kCodeStart;
    runToHalt();
    EXPECT_EQ(regs.ax(), expected);
  }
  EXPECT_EQ(log.calls, 0);
}

}  // namespace
}  // namespace rts86::host::test
