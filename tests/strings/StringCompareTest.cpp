#include <gtest/gtest.h>

#include <string>

#include "resident/ServiceId.h"
#include "tests/strings/StringServiceFixture.h"

namespace rts86 {
namespace {

using namespace std::string_literals;

constexpr uint16_t kFirst = 0x0100;   // in the client's DS
constexpr uint16_t kSecond = 0x0200;  // in ES

enum class Order { below, equal, above };

class StringCompare : public testing::StringServiceFixture {
 protected:
  // Compares a (at DS:kFirst) with b (at ES:kSecond) and returns the flags.
  uint16_t compare(const std::string& a, const std::string& b) {
    poke(kClientDs, kFirst, a);
    poke(kClientEs, kSecond, b);
    regs.si() = kFirst;
    regs.cx() = static_cast<uint16_t>(a.size());
    regs.di() = kSecond;
    regs.dx() = static_cast<uint16_t>(b.size());
    Registers expected = regs;
    expected.ax() = kFirst;
    EXPECT_EQ(callService(SVC_STR_COMPARE), Leave::toClient);
    expectRegisters(expected);
    return regs.flags;
  }
  // What the unsigned conditional jumps make of the flags.
  static Order order(uint16_t flags) {
    if ((flags & flag::ZF) != 0) return Order::equal;
    return (flags & flag::CF) != 0 ? Order::below : Order::above;
  }
};

TEST_F(StringCompare, OrdersAsIfTheShorterWereExtendedWithBlanks) {
  struct Case {
    std::string a, b;
    Order result;
  };
  const Case cases[] = {
      {"AB", "AB", Order::equal},
      {"AB", "AB  ", Order::equal},
      {"AB  ", "AB", Order::equal},
      {"AB", "AC", Order::below},
      {"AC", "AB", Order::above},
      {"AB", "A", Order::above},  // 'B' is above the blank that extends "A"
      {"A", "AB", Order::below},
      {"A!", "A", Order::above},
      {"A\x10", "A", Order::below},  // control bytes order below the blank
      {"A", "A\x10", Order::above},
      {"A", "A\x1F ", Order::above},
      {"", "A", Order::below},
      {"A", "", Order::above},
      {"", "  ", Order::equal},
      {"  ", "", Order::equal},
      {"", "", Order::equal},
      {"\x80", "A", Order::above},  // unsigned: 80h to FFh above 00h to 7Fh
      {"A", "\x80", Order::below},
      {"\xFF", "\x7F", Order::above},
      {"\0"s, "\x01", Order::below},
      {"ABCD", "ABCE", Order::below},  // decided by the last byte
      {"AZ", "BA", Order::below},      // decided by the first byte, not the rest
      {"AB  x", "AB", Order::above},   // decided past the blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.a + "' against '" + c.b + "'");
    const uint16_t flags = compare(c.a, c.b);
    EXPECT_EQ(order(flags), c.result);
    if (c.result == Order::equal) {
      EXPECT_EQ(flags & (flag::CF | flag::SF | flag::OF), 0);
    }
  }
}

TEST_F(StringCompare, FlagsAreThoseOfTheDecidingByteSubtraction) {
  struct Case {
    std::string a, b;
    uint16_t flags;
  };
  const Case cases[] = {
      // 42h - 43h = FFh: borrow, and out of the low nibble
      {"AB", "AC", flag::CF | flag::PF | flag::AF | flag::SF},
      {"AC", "AB", 0},  // 43h - 42h = 01h: odd parity
      // 80h - 41h = 3Fh: a signed overflow, though unsigned above
      {"\x80", "A", flag::OF | flag::AF | flag::PF},
      {"\x7F", "\x80", flag::CF | flag::SF | flag::PF | flag::OF},
      {"A\x10", "A", flag::CF | flag::SF | flag::PF},          // 10h - blank = F0h
      {"A", "AB", flag::CF | flag::SF | flag::PF | flag::AF},  // blank - 42h = DEh
      {"AB", "AB", flag::ZF | flag::PF},                       // equal: as 0 - 0
      {"", "", flag::ZF | flag::PF},
  };
  // Every arithmetic flag set before the call, then every one clear: each must come
  // from the subtraction. IF, TF and DF come back as they were.
  const uint16_t before[] = {static_cast<uint16_t>(kClientFlags | flag::ARITHMETIC | flag::DF),
                             kClientFlags};
  for (const uint16_t clientFlags : before) {
    for (const Case& c : cases) {
      SCOPED_TRACE("'" + c.a + "' against '" + c.b + "', flags before " + hex(clientFlags));
      regs.flags = clientFlags;
      const uint16_t flags = compare(c.a, c.b);
      EXPECT_EQ(hex(flags & flag::ARITHMETIC), hex(c.flags));
    }
  }
}

TEST_F(StringCompare, OperandsCrossingTheSegmentEndWrapInsideIt) {
  poke(kClientDs, 0xFFFF, "A");
  poke(kClientDs, 0x0000, "B");
  // What lies past the segment's end in linear memory must not be read.
  poke(static_cast<uint16_t>(kClientDs + 0x1000), 0, "Z");
  poke(kClientEs, 0xFFFF, "A");
  poke(kClientEs, 0x0000, "B");
  poke(static_cast<uint16_t>(kClientEs + 0x1000), 0, "Y");
  regs.si() = 0xFFFF;
  regs.cx() = 2;
  regs.di() = 0xFFFF;
  regs.dx() = 2;
  ASSERT_EQ(callService(SVC_STR_COMPARE), Leave::toClient);
  EXPECT_EQ(order(regs.flags), Order::equal);
  EXPECT_EQ(regs.ds(), kClientDs);
}

}  // namespace
}  // namespace rts86
