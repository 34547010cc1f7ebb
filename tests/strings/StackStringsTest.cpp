#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "errors/RuntimeError.h"
#include "resident/ResidentLayout.h"
#include "resident/ServiceId.h"
#include "strings/StackString.h"
#include "tests/strings/StringServiceFixture.h"

namespace rts86 {
namespace {

const std::string kStackOverflowBanner = "\r\n\x1b[7mError: Stackoverflow\x1b[0m\r\n";
constexpr uint8_t kUntouched = 0xCC;

class StackStrings : public testing::StringServiceFixture {
 protected:
  uint16_t stackWordAt(uint16_t offset) const { return memory.read16(kClientSs, offset); }
  uint16_t savedSi() const { return resident.data16(layout::OPERAND_BUFFER); }

  Leave allocate(uint16_t length) {
    pushWord(length);
    return callService(SVC_STR_ALLOC);
  }
  // Reserves blocks of these lengths in order, each call as a client makes it; returns
  // the stack pointer after the last.
  uint16_t allocateAll(const std::vector<uint16_t>& lengths) {
    for (uint16_t length : lengths) EXPECT_EQ(allocate(length), Leave::toClient);
    return regs.sp();
  }
  uint16_t locate(int16_t position) {
    pushWord(static_cast<uint16_t>(position));
    EXPECT_EQ(callService(SVC_STR_LOCATE), Leave::toClient);
    return regs.ax();
  }
};

TEST_F(StackStrings, AllocationLowersTheStackByTheEvenRoundedBlock) {
  struct Case {
    uint16_t sp0, length, sp;
  };
  const Case cases[] = {
      {0x8000, 5, 0x7FF8}, {0x8000, 6, 0x7FF8},      {0x8000, 0, 0x7FFE},
      {0x8000, 1, 0x7FFC}, {0x8000, 0x7EFE, 0x0100},  // leaves exactly STACK_LIMIT
      {0x8001, 3, 0x7FFB}, {0xFFFE, 0xFEFA, 0x0102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sp0=" + hex(c.sp0) + " L=" + hex(c.length));
    regs.sp() = c.sp0;
    // The text and the filler are the client's to write; the pushed L lies in their top word.
    const uint16_t textBytes = static_cast<uint16_t>(std::clamp(c.sp0 - c.sp - 4, 0, 12));
    const uint16_t text = static_cast<uint16_t>(c.sp + 2);
    poke(kClientSs, text, std::string(textBytes, static_cast<char>(kUntouched)));
    regs.si() = kClientSi;
    Registers expected = regs;
    expected.sp() = c.sp;
    expected.ax() = c.length;
    ASSERT_EQ(allocate(c.length), Leave::toClient);
    expectRegisters(expected);
    EXPECT_EQ(stackWordAt(c.sp), c.length);
    EXPECT_EQ(savedSi(), kClientSi);
    EXPECT_EQ(peek(kClientSs, text, textBytes),
              std::string(textBytes, static_cast<char>(kUntouched)));
  }
}

TEST_F(StackStrings, AllocationThatDoesNotFitStopsWithStackoverflow) {
  struct Case {
    uint16_t sp0, length, stopSp;
  };
  const Case cases[] = {
      {0x8000, 0x7EFF, 0x00FE},  // one byte too many: the third room test
      {0x8000, 0x7F00, 0x00FE},
      {0x0100, 0x0000, 0x00FE},
      {0x0100, 0x0090, 0x006E},             // stops where the third test left SP, above the floor
      {0x0100, 0x009B, ERROR_STACK_FLOOR},  // at or below the floor: raised to it
      {0x0100, 0x009E, ERROR_STACK_FLOOR},
      // The subtraction passed below zero: the stop runs at the floor.
      {0x8000, 0x8001, ERROR_STACK_FLOOR},  // first test: L' > SP
      {0x8000, 0xFFFF, ERROR_STACK_FLOOR},  // a block of 10002h bytes never fits
      {0x8000, 0x8000, ERROR_STACK_FLOOR},  // second test: SP - L' = 0
      {0x0201, 0x01FF, ERROR_STACK_FLOOR},  // second test: SP - L' = 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sp0=" + hex(c.sp0) + " L=" + hex(c.length));
    install();
    dos.takeOutput();
    dos.clearExit();
    regs.sp() = c.sp0;
    regs.bx() = kClientBx;
    regs.bp() = kClientBp;
    dos.type("z");
    ASSERT_EQ(allocate(c.length), Leave::ended);
    EXPECT_EQ(dos.output().substr(0, kStackOverflowBanner.size()), kStackOverflowBanner);
    EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
    EXPECT_EQ(hex(regs.sp()), hex(c.stopSp));
    EXPECT_EQ(regs.bx(), kClientBx);
    EXPECT_EQ(regs.bp(), kClientBp);
  }
}

TEST_F(StackStrings, WrappedFailureLeavesTheOutermostFramesAlone) {
  // 8000h - 8002h would put the error stop at FFFEh, among the client's first frames.
  regs.sp() = 0x8000;
  poke(kClientSs, 0xFFE0, std::string(0x20, static_cast<char>(kUntouched)));
  dos.type("z");
  ASSERT_EQ(allocate(0x8001), Leave::ended);
  EXPECT_EQ(regs.sp(), ERROR_STACK_FLOOR);
  EXPECT_EQ(peek(kClientSs, 0xFFE0, 0x20), std::string(0x20, static_cast<char>(kUntouched)));
}

TEST_F(StackStrings, LocateWalksTheBlocksFromTheStackPointer) {
  // Odd and even lengths: blocks of 6, 12, 8 and 4 bytes from the oldest to the newest.
  const uint16_t s = allocateAll({3, 10, 5, 1});
  ASSERT_EQ(s, 0x8000 - 30);
  const std::pair<int16_t, uint16_t> cases[] = {
      {0, s}, {1, s + 4}, {2, s + 12}, {3, s + 24}, {4, s + 30},
  };
  for (const auto& [position, offset] : cases) {
    SCOPED_TRACE("p=" + std::to_string(position));
    regs.si() = kClientSi;
    Registers expected = regs;
    expected.ax() = offset;
    EXPECT_EQ(locate(position), offset);
    expectRegisters(expected);
    EXPECT_EQ(savedSi(), kClientSi);
  }
}

TEST_F(StackStrings, NegativePositionsCountFromThreeWordsAboveTheStackPointer) {
  const uint16_t s = allocateAll({3, 10, 5, 1});
  // What a procedure call puts below its string temporaries: three words.
  pushWord(0x1111);
  pushWord(0x2222);
  pushWord(0x3333);
  ASSERT_EQ(regs.sp() + NEGATIVE_BASE_OFFSET, s);
  const std::pair<int16_t, uint16_t> cases[] = {
      {-1, s},
      {-2, s + 4},
      {-3, s + 12},
      {-4, s + 24},
  };
  for (const auto& [position, offset] : cases) {
    SCOPED_TRACE("p=" + std::to_string(position));
    Registers expected = regs;
    expected.ax() = offset;
    EXPECT_EQ(locate(position), offset);
    expectRegisters(expected);
  }
}

TEST_F(StackStrings, LocateWrapsInsideTheStackSegment) {
  regs.sp() = 0xFFF0;
  memory.write16(kClientSs, 0xFFF0, 0x000D);  // 13 rounds to 14: the next block is at 0000h
  memory.write16(kClientSs, 0x0000, 0x0003);
  memory.write16(kClientSs, 0x0006, 0x0000);
  EXPECT_EQ(locate(1), 0x0000);
  EXPECT_EQ(locate(2), 0x0006);
  EXPECT_EQ(locate(3), 0x0008);
  EXPECT_EQ(regs.sp(), 0xFFF0);
}

TEST_F(StackStrings, FreeReleasesTheBlockAtTheStackPointer) {
  struct Case {
    uint16_t lengthWord, released;
  };
  const Case cases[] = {{5, 6}, {6, 6}, {0, 0}, {1, 2}, {0x7EFE, 0x7EFE}, {0xFFFF, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("L=" + hex(c.lengthWord));
    const uint16_t s = 0x4000;
    regs.sp() = s;
    memory.write16(kClientSs, s, c.lengthWord);
    Registers expected = regs;
    expected.sp() = static_cast<uint16_t>(s + 2 + c.released);
    expected.ax() = c.released;
    expected.si() = s;
    ASSERT_EQ(callService(SVC_STR_FREE), Leave::toClient);
    expectRegisters(expected);
  }
}

TEST_F(StackStrings, FreeUndoesAllocation) {
  for (const uint16_t length : std::array<uint16_t, 5>{0, 1, 5, 6, 255}) {
    SCOPED_TRACE("L=" + std::to_string(length));
    regs.sp() = kClientSp;
    ASSERT_EQ(allocate(length), Leave::toClient);
    const uint16_t block = regs.sp();
    ASSERT_EQ(callService(SVC_STR_FREE), Leave::toClient);
    EXPECT_EQ(regs.sp(), kClientSp);
    EXPECT_EQ(regs.si(), block);
    EXPECT_EQ(regs.ax(), evenLength(length));
  }
}

}  // namespace
}  // namespace rts86
