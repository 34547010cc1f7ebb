// The DOS kernel's interrupt 21h functions on a register file and memory, without a CPU.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/dos/Kernel.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/dos/RegisterBytes.h"
#include "machine/AddressSpace.h"
#include "tests/host/support/TestConsole.h"

namespace rts86::host {
namespace {

constexpr uint16_t kDs = 0x3000;
constexpr uint16_t kBuffer = 0x0200;

class KernelFunctionsTest : public ::testing::Test {
 protected:
  KernelFunctionsTest() {
    kernel.arena().reset();
    regs.ds() = kDs;
  }

  DosOutcome call(uint8_t function) {
    setHigh(regs.ax(), function);
    return kernel.callFunction(regs);
  }
  void poke(uint16_t offset, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      memory.write8(kDs, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
    }
  }
  std::string peek(uint16_t offset, uint16_t length) const {
    std::string out;
    for (uint16_t i = 0; i < length; ++i) {
      out.push_back(static_cast<char>(memory.read8(kDs, static_cast<uint16_t>(offset + i))));
    }
    return out;
  }
  // A process with its prefix and a block of `paragraphs`.
  uint16_t startProcess(uint16_t paragraphs = 0x100) {
    const ArenaResult block = kernel.arena().allocate(paragraphs, 0x0008);
    (void)kernel.arena().setOwner(block.segment, block.segment);
    layProgramSegmentPrefix(
        memory, block.segment,
        PrefixContents{static_cast<uint16_t>(block.segment + paragraphs), block.segment, 0, ""});
    kernel.beginProcess(block.segment);
    return block.segment;
  }

  AddressSpace memory;
  testing::TestConsole console;
  std::ostringstream diagnostics;
  Kernel kernel{memory, console, diagnostics};
  Registers regs;
};

// --- Console ------------------------------------------------------------------------

TEST_F(KernelFunctionsTest, SingleKeyReadsEchoOnlyWhereDosEchoes) {
  console.type("abc");
  EXPECT_EQ(call(0x01), DosOutcome::resume);
  EXPECT_EQ(al(regs), 'a');
  EXPECT_EQ(call(0x07), DosOutcome::resume);
  EXPECT_EQ(al(regs), 'b');
  EXPECT_EQ(call(0x08), DosOutcome::resume);
  EXPECT_EQ(al(regs), 'c');
  EXPECT_EQ(console.output(), "a");
}

TEST_F(KernelFunctionsTest, CtrlCIsABreakForTheCheckingReadsAndAKeyForTheRawOne) {
  for (const uint8_t function : {uint8_t{0x01}, uint8_t{0x08}}) {
    console.type("\x03");
    EXPECT_EQ(call(function), DosOutcome::ctrlBreak) << int{function};
    EXPECT_EQ(console.takeOutput(), "^C\r\n");
  }
  console.type("\x03");
  EXPECT_EQ(call(0x07), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0x03);
  EXPECT_EQ(console.output(), "");
}

TEST_F(KernelFunctionsTest, OutputFunctionsLookForAWaitingCtrlC) {
  poke(kBuffer, "text$");
  regs.dx() = kBuffer;
  console.press("\x03");
  EXPECT_EQ(call(0x09), DosOutcome::ctrlBreak);
  EXPECT_EQ(console.takeOutput(), "^C\r\n");
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_EQ(call(0x09), DosOutcome::resume);
  EXPECT_EQ(console.takeOutput(), "text");
  EXPECT_EQ(al(regs), '$');

  // Another waiting key is left for the program.
  console.press("x");
  setLow(regs.dx(), 'A');
  EXPECT_EQ(call(0x02), DosOutcome::resume);
  EXPECT_EQ(console.takeOutput(), "A");
  EXPECT_EQ(al(regs), 'A');
  EXPECT_EQ(console.keysLeft(), 1u);
}

TEST_F(KernelFunctionsTest, NoMoreKeysEndsTheProgram) {
  const uint16_t psp = startProcess();
  EXPECT_EQ(call(0x01), DosOutcome::ended);
  ASSERT_TRUE(kernel.programEnd().has_value());
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::inputUsedUp);
  EXPECT_EQ(kernel.currentProcess(), 0);
  (void)psp;
}

TEST_F(KernelFunctionsTest, DirectConsolePollsWithoutWaitingOrWrites) {
  regs.dx() = 0x00FF;
  EXPECT_EQ(call(0x06), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0);
  EXPECT_TRUE(regs.test(flag::ZF));

  console.press("\x03");
  EXPECT_EQ(call(0x06), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0x03);
  EXPECT_FALSE(regs.test(flag::ZF));
  EXPECT_EQ(console.keysLeft(), 0u);

  regs.dx() = 'z';
  EXPECT_EQ(call(0x06), DosOutcome::resume);
  EXPECT_EQ(console.output(), "z");
}

TEST_F(KernelFunctionsTest, InputStatusTellsWhetherAKeyWaits) {
  EXPECT_EQ(call(0x0B), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0x00);
  console.press("k");
  EXPECT_EQ(call(0x0B), DosOutcome::resume);
  EXPECT_EQ(al(regs), 0xFF);
  EXPECT_EQ(console.keysLeft(), 1u);
}

TEST_F(KernelFunctionsTest, BufferedInputEditsTheLine) {
  struct Case {
    const char* what;
    uint8_t capacity;
    std::string keys;
    std::string stored;  // count byte, text, CR
    std::string echo;
  };
  const Case cases[] = {
      {"plain", 10, "abc\r",
       "\x03"
       "abc\r",
       "abc\r"},
      {"backspace", 10, "ab\bc\r",
       "\x02"
       "ac\r",
       "ab\b \bc\r"},
      {"backspace on an empty line", 10, "\b\bq\r", "\x01q\r", "q\r"},
      {"full line rings the bell", 4, "abcdef\r",
       "\x03"
       "abc\r",
       "abc\a\a\a\r"},
      {"extended keys are ignored", 10, std::string("\0Hx\r", 4), "\x01x\r", "x\r"},
      {"capacity one holds only the CR", 1, "ab\r", std::string("\0\r", 2), "\a\a\r"},
  };
  for (const Case& c : cases) {
    poke(kBuffer, std::string(1, static_cast<char>(c.capacity)) + std::string(20, '.'));
    regs.dx() = kBuffer;
    console.type(c.keys);
    EXPECT_EQ(call(0x0A), DosOutcome::resume) << c.what;
    EXPECT_EQ(peek(kBuffer + 1, static_cast<uint16_t>(c.stored.size())), c.stored) << c.what;
    EXPECT_EQ(console.takeOutput(), c.echo) << c.what;
  }
}

TEST_F(KernelFunctionsTest, BufferedInputWithNoRoomReadsNothing) {
  poke(kBuffer, std::string("\0\x7", 2));
  regs.dx() = kBuffer;
  console.type("a\r");
  EXPECT_EQ(call(0x0A), DosOutcome::resume);
  EXPECT_EQ(console.keysLeft(), 2u);
  EXPECT_EQ(peek(kBuffer + 1, 1), "\x7");
}

TEST_F(KernelFunctionsTest, CtrlCInBufferedInputAbandonsTheLine) {
  poke(kBuffer, "\x0A");
  regs.dx() = kBuffer;
  console.type("ab\x03");
  EXPECT_EQ(call(0x0A), DosOutcome::ctrlBreak);
  EXPECT_EQ(console.output(), "ab^C\r\n");
}

// --- Handles ------------------------------------------------------------------------

TEST_F(KernelFunctionsTest, ConsoleHandleReadsALineAndHandsItOutInPieces) {
  console.type("hello\r");
  regs.bx() = 0;
  regs.cx() = 3;
  regs.dx() = kBuffer;
  EXPECT_EQ(call(0x3F), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 3);
  EXPECT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(peek(kBuffer, 3), "hel");
  EXPECT_EQ(console.takeOutput(), "hello\r\n");

  regs.cx() = 10;
  EXPECT_EQ(call(0x3F), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 4);
  EXPECT_EQ(peek(kBuffer, 4), "lo\r\n");
  EXPECT_EQ(console.output(), "");
}

TEST_F(KernelFunctionsTest, ZeroBytesReadsNothing) {
  console.type("x\r");
  regs.bx() = 0;
  regs.cx() = 0;
  EXPECT_EQ(call(0x3F), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 0);
  EXPECT_EQ(console.keysLeft(), 2u);
}

TEST_F(KernelFunctionsTest, WritesGoToTheConsoleOnHandlesZeroToTwo) {
  poke(kBuffer, "out$err");
  for (const uint16_t handle : {uint16_t{1}, uint16_t{2}, uint16_t{0}}) {
    regs.bx() = handle;
    regs.cx() = 7;
    regs.dx() = kBuffer;
    EXPECT_EQ(call(0x40), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), 7);
    EXPECT_FALSE(regs.test(flag::CF));
    EXPECT_EQ(console.takeOutput(), "out$err") << handle;
  }
}

TEST_F(KernelFunctionsTest, OtherHandlesAreInvalid) {
  for (const uint8_t function : {uint8_t{0x3F}, uint8_t{0x40}}) {
    regs.bx() = 5;
    regs.cx() = 1;
    EXPECT_EQ(call(function), DosOutcome::resume);
    EXPECT_TRUE(regs.test(flag::CF));
    EXPECT_EQ(regs.ax(), 6);
  }
  EXPECT_EQ(console.output(), "");
}

TEST_F(KernelFunctionsTest, WriteLooksForCtrlC) {
  console.press("\x03");
  regs.bx() = 1;
  regs.cx() = 1;
  EXPECT_EQ(call(0x40), DosOutcome::ctrlBreak);
}

// --- Memory -------------------------------------------------------------------------

TEST_F(KernelFunctionsTest, MemoryBlocksBelongToTheRunningProgram) {
  const uint16_t psp = startProcess(0x100);
  regs.bx() = 0x40;
  EXPECT_EQ(call(0x48), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));
  const uint16_t block = regs.ax();
  EXPECT_EQ(block, psp + 0x101);
  EXPECT_EQ(memory.read16(block - 1, 1), psp);

  regs.es() = block;
  regs.bx() = 0x80;
  EXPECT_EQ(call(0x4A), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));

  regs.es() = block;
  EXPECT_EQ(call(0x49), DosOutcome::resume);
  EXPECT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(memory.read16(block - 1, 1), 0);
}

TEST_F(KernelFunctionsTest, MemoryFailuresSetCarryWithTheErrorAndTheRoomThereIs) {
  const uint16_t psp = startProcess(0x100);
  const uint16_t free = kernel.arena().largestFree();
  regs.bx() = 0xFFFF;
  EXPECT_EQ(call(0x48), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 8);
  EXPECT_EQ(regs.bx(), free);

  regs.es() = psp;
  regs.bx() = 0xFFFF;
  EXPECT_EQ(call(0x4A), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 8);
  EXPECT_EQ(regs.bx(), 0x100 + 1 + free);

  regs.es() = psp + 1;
  EXPECT_EQ(call(0x49), DosOutcome::resume);
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 9);
}

// --- Processes ----------------------------------------------------------------------

TEST_F(KernelFunctionsTest, TerminationFreesTheProgramAndRestoresItsVectors) {
  memory.write16(0, 0x23 * 4, 0x1111);
  memory.write16(0, 0x23 * 4 + 2, 0x2222);
  const uint16_t psp = startProcess(0x100);
  regs.bx() = 0x10;
  ASSERT_EQ(call(0x48), DosOutcome::resume);
  // The program takes Ctrl-C over.
  regs.ax() = 0x0023;
  regs.ds() = 0x4444;
  regs.dx() = 0x3333;
  ASSERT_EQ(call(0x25), DosOutcome::resume);

  regs.ax() = 0x0007;
  EXPECT_EQ(call(0x4C), DosOutcome::ended);
  ASSERT_TRUE(kernel.programEnd().has_value());
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::exit);
  EXPECT_EQ(kernel.programEnd()->code, 7);
  EXPECT_EQ(memory.read16(0, 0x23 * 4), 0x1111);
  EXPECT_EQ(memory.read16(0, 0x23 * 4 + 2), 0x2222);
  const auto chain = kernel.arena().blocks();
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(chain->size(), 1u);
  (void)psp;
}

TEST_F(KernelFunctionsTest, FunctionZeroEndsTheProgramLikeInterrupt20h) {
  startProcess();
  regs.ax() = 0x0033;
  EXPECT_EQ(call(0x00), DosOutcome::ended);
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::exit);
  EXPECT_EQ(kernel.programEnd()->code, 0);
}

TEST_F(KernelFunctionsTest, ReturnCodeTellsHowTheLastProgramEndedOnce) {
  struct Case {
    EndCause cause;
    uint8_t code;
    uint16_t expected;
  };
  const Case cases[] = {
      {EndCause::exit, 0x2A, 0x002A},
      {EndCause::ctrlBreak, 0, 0x0100},
      {EndCause::divideOverflow, 0, 0x0100},
  };
  for (const Case& c : cases) {
    startProcess();
    kernel.endProcess(c.cause, c.code);
    EXPECT_EQ(call(0x4D), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), c.expected);
    EXPECT_EQ(call(0x4D), DosOutcome::resume);
    EXPECT_EQ(regs.ax(), 0);
  }
}

TEST_F(KernelFunctionsTest, KeepingResidentShrinksTheBlockAndKeepsIt) {
  const uint16_t psp = startProcess(0x400);
  kernel.keepResident(psp, 0x2B0);
  EXPECT_EQ(kernel.programEnd()->cause, EndCause::keptResident);
  EXPECT_EQ(memory.read16(psp - 1, 1), psp);
  EXPECT_EQ(memory.read16(psp - 1, 3), 0x2B0);
  EXPECT_EQ(call(0x4D), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 0x0300);
}

// --- Vectors, drive, clock, version -------------------------------------------------

TEST_F(KernelFunctionsTest, VectorsAreSetAndReadInTheVectorTable) {
  regs.ax() = 0x0060;
  regs.ds() = 0x1234;
  regs.dx() = 0x5678;
  ASSERT_EQ(call(0x25), DosOutcome::resume);
  EXPECT_EQ(memory.read16(0, 0x180), 0x5678);
  EXPECT_EQ(memory.read16(0, 0x182), 0x1234);
  regs.ax() = 0x0060;
  ASSERT_EQ(call(0x35), DosOutcome::resume);
  EXPECT_EQ(regs.es(), 0x1234);
  EXPECT_EQ(regs.bx(), 0x5678);
}

TEST_F(KernelFunctionsTest, DateTimeVersionAndDrive) {
  kernel.setClock([] { return LocalTime{1994, 7, 21, 4, 13, 45, 30, 12}; });
  ASSERT_EQ(call(0x2A), DosOutcome::resume);
  EXPECT_EQ(regs.cx(), 1994);
  EXPECT_EQ(regs.dx(), 0x0715);
  EXPECT_EQ(al(regs), 4);
  ASSERT_EQ(call(0x2C), DosOutcome::resume);
  EXPECT_EQ(regs.cx(), 0x0D2D);
  EXPECT_EQ(regs.dx(), 0x1E0C);
  ASSERT_EQ(call(0x30), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 0x0005);
  ASSERT_EQ(call(0x19), DosOutcome::resume);
  EXPECT_EQ(al(regs), 2);
}

TEST_F(KernelFunctionsTest, AFunctionNotProvidedIsReportedOnceAndReturnsALZero) {
  regs.ax() = 0x3D42;
  EXPECT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  EXPECT_EQ(regs.ax(), 0x3D00);
  regs.ax() = 0x3D42;
  (void)kernel.callFunction(regs);
  regs.ax() = 0x6200;
  (void)kernel.callFunction(regs);
  EXPECT_EQ(diagnostics.str(),
            "rts86: DOS function 3Dh is not provided\n"
            "rts86: DOS function 62h is not provided\n");
}

}  // namespace
}  // namespace rts86::host
