#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resident/ServiceId.h"
#include "tests/strings/StringServiceFixture.h"

namespace rts86 {
namespace {

using namespace std::string_literals;

constexpr uint16_t kSource = 0x0100;  // in the client's DS
constexpr uint16_t kTarget = 0x0200;  // in ES
constexpr uint16_t kSecond = 0x0300;  // the concatenation's second source, in SS
const std::string kGuard = "\xEE\xEE";

class FixedStrings : public testing::StringServiceFixture {
 protected:
  // A target of `length` bytes with guard bytes after it, and the registers of a call
  // with the source at DS:kSource and the target at ES:kTarget.
  void prepare(const std::string& source, uint16_t targetLength) {
    poke(kClientDs, kSource, source);
    poke(kClientEs, kTarget, std::string(targetLength, '?') + kGuard);
    regs.si() = kSource;
    regs.cx() = static_cast<uint16_t>(source.size());
    regs.di() = kTarget;
    regs.dx() = targetLength;
  }
  std::string target(uint16_t length) const { return peek(kClientEs, kTarget, length); }
  std::string guardAfter(uint16_t length) const {
    return peek(kClientEs, static_cast<uint16_t>(kTarget + length), 2);
  }
  Leave concatenate(uint16_t segment, uint16_t offset, uint16_t length) {
    pushWord(segment);
    pushWord(offset);
    pushWord(length);
    return callService(SVC_STR_CONCAT);
  }
};

TEST_F(FixedStrings, AssignmentCutsOrFillsToTheTargetLength) {
  struct Case {
    std::string source;
    uint16_t targetLength;
    std::string result;
  };
  const Case cases[] = {
      {"ABC", 5, "ABC  "},
      {"ABC", 2, "AB"},
      {"ABC", 3, "ABC"},
      {"ABC", 0, ""},
      {"", 3, "   "},
      {"", 0, ""},
      {"\x01\x80\xFF"s + '\0', 6, "\x01\x80\xFF"s + '\0' + "  "},  // bytes pass as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.source + "' into " + std::to_string(c.targetLength));
    prepare(c.source, c.targetLength);
    Registers expected = regs;
    const auto copied = std::min<uint16_t>(static_cast<uint16_t>(c.source.size()), c.targetLength);
    expected.si() = static_cast<uint16_t>(kSource + copied);
    expected.di() = static_cast<uint16_t>(kTarget + c.targetLength);
    expected.cx() = 0;
    expected.ax() = kSource;
    ASSERT_EQ(callService(SVC_STR_ASSIGN), Leave::toClient);
    expectRegisters(expected);
    EXPECT_EQ(target(c.targetLength), c.result);
    EXPECT_EQ(guardAfter(c.targetLength), kGuard);
  }
}

TEST_F(FixedStrings, ConcatenationIntoTargetsOfEverySize) {
  struct Case {
    std::string first, second;
    uint16_t targetLength;
    std::string result;
  };
  const Case cases[] = {
      {"AB", "CD", 6, "ABCD  "}, {"AB", "CD", 5, "ABCD "}, {"AB", "CD", 4, "ABCD"},
      {"AB", "CD", 3, "ABC"},    {"AB", "CD", 2, "AB"},    {"AB", "CD", 1, "A"},
      {"AB", "CD", 0, ""},       {"", "CD", 3, "CD "},     {"AB", "", 3, "AB "},
      {"", "", 2, "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.first + "' + '" + c.second + "' into " + std::to_string(c.targetLength));
    prepare(c.first, c.targetLength);
    // The second source is a string temporary's text, in the stack segment.
    poke(kClientSs, kSecond, c.second);
    Registers expected = regs;  // SP as before the three words are pushed
    const auto copied = std::min<uint16_t>(static_cast<uint16_t>(c.first.size()), c.targetLength);
    expected.si() = static_cast<uint16_t>(kSource + copied);
    expected.di() = static_cast<uint16_t>(kTarget + c.targetLength);
    expected.cx() = 0;
    expected.ax() = kSource;
    ASSERT_EQ(concatenate(kClientSs, kSecond, static_cast<uint16_t>(c.second.size())),
              Leave::toClient);
    expectRegisters(expected);
    EXPECT_EQ(target(c.targetLength), c.result);
    EXPECT_EQ(guardAfter(c.targetLength), kGuard);
  }
}

TEST_F(FixedStrings, OverlappingOperandsMoveOneByteAtATimeUpward) {
  // Assignment one byte up in the same segment repeats the first byte.
  regs.es() = kClientDs;
  poke(kClientDs, 0x0100, "ABCD!");
  regs.si() = 0x0100;
  regs.cx() = 4;
  regs.di() = 0x0101;
  regs.dx() = 4;
  ASSERT_EQ(callService(SVC_STR_ASSIGN), Leave::toClient);
  EXPECT_EQ(peek(kClientDs, 0x0100, 5), "AAAAA");

  // Assignment one byte down shifts the text.
  poke(kClientDs, 0x0100, "xABCD");
  regs.si() = 0x0101;
  regs.cx() = 4;
  regs.di() = 0x0100;
  regs.dx() = 4;
  ASSERT_EQ(callService(SVC_STR_ASSIGN), Leave::toClient);
  EXPECT_EQ(peek(kClientDs, 0x0100, 5), "ABCDD");
}

TEST_F(FixedStrings, SecondSourceIsReadAfterTheFirstWasCopied) {
  struct Case {
    uint16_t secondOffset, secondLength;
    std::string result;
  };
  const Case cases[] = {
      {kTarget, 2, "ABAB  "},      // the second source is the target's first bytes
      {kTarget + 1, 3, "ABBBB "},  // read while it is being written
      {kTarget + 2, 2, "AB??  "},  // reads what it writes at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("second at " + hex(c.secondOffset));
    prepare("AB", 6);
    ASSERT_EQ(concatenate(kClientEs, c.secondOffset, c.secondLength), Leave::toClient);
    EXPECT_EQ(target(6), c.result);
    EXPECT_EQ(regs.sp(), kClientSp);
  }
}

TEST_F(FixedStrings, OperandsCrossingTheSegmentEndWrapInsideIt) {
  // Source at DS:FFFEh, target at ES:FFFDh: both continue at offset 0 of their segment.
  poke(kClientDs, 0xFFFE, "AB");
  poke(kClientDs, 0x0000, "CD");
  poke(kClientEs, 0x0000, "???" + kGuard);
  const std::string beyondEs = peek(static_cast<uint16_t>(kClientEs + 0x1000), 0, 4);
  regs.si() = 0xFFFE;
  regs.cx() = 4;
  regs.di() = 0xFFFD;
  regs.dx() = 6;
  Registers expected = regs;
  expected.si() = 0x0002;
  expected.di() = 0x0003;
  expected.cx() = 0;
  expected.ax() = 0xFFFE;
  ASSERT_EQ(callService(SVC_STR_ASSIGN), Leave::toClient);
  expectRegisters(expected);
  EXPECT_EQ(peek(kClientEs, 0xFFFD, 3) + peek(kClientEs, 0x0000, 5), "ABCD  " + kGuard);
  EXPECT_EQ(peek(static_cast<uint16_t>(kClientEs + 0x1000), 0, 4), beyondEs);

  // A second source of a concatenation that wraps.
  poke(kClientSs, 0xFFFF, "X");
  poke(kClientSs, 0x0000, "Y");
  prepare("AB", 4);
  ASSERT_EQ(concatenate(kClientSs, 0xFFFF, 2), Leave::toClient);
  EXPECT_EQ(target(4), "ABXY");
}

TEST_F(FixedStrings, CopiesRunUpwardWithDirectionFlagSet) {
  regs.flags = kClientFlags | flag::DF;
  prepare("ABC", 5);
  Registers expected = regs;
  expected.si() = kSource + 3;
  expected.di() = kTarget + 5;
  expected.cx() = 0;
  expected.ax() = kSource;
  ASSERT_EQ(callService(SVC_STR_ASSIGN), Leave::toClient);
  expectRegisters(expected);
  EXPECT_EQ(target(5), "ABC  ");

  prepare("AB", 5);
  poke(kClientSs, kSecond, "CD");
  ASSERT_EQ(concatenate(kClientSs, kSecond, 2), Leave::toClient);
  EXPECT_EQ(target(5), "ABCD ");
  EXPECT_TRUE(regs.test(flag::DF));
}

}  // namespace
}  // namespace rts86
