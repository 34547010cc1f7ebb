#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "arith/Real.h"
#include "machine/Registers.h"

namespace rts86 {
namespace {

constexpr uint32_t ONE = 0x3F800000;
constexpr uint32_t MINUS_ONE = 0xBF800000;
constexpr uint32_t TWO = 0x40000000;
constexpr uint32_t HALF = 0x3F000000;
constexpr uint32_t ONE_AND_HALF = 0x3FC00000;
constexpr uint32_t TWO_AND_QUARTER = 0x40100000;
constexpr uint32_t PLUS_ZERO = 0x00000000;
constexpr uint32_t MINUS_ZERO = 0x80000000;
constexpr uint32_t LARGEST_BELOW_2_128 = 0x7F7FFFFF;
constexpr uint32_t TWO_TO_128 = 0x7F800000;  // an ordinary exponent field of 255
constexpr uint32_t THREE_E38 = 0x7F61B1E6;
constexpr uint32_t OVERFLOW = 0xFFFFFFFF;  // in the tables: "REAL overflow"

std::string hex(uint32_t bits) {
  char text[12];
  std::snprintf(text, sizeof text, "%08Xh", bits);
  return text;
}

std::string show(const RealResult& result) {
  return result ? hex(*result) : std::string("REAL overflow");
}

RealResult expected(uint32_t bits) {
  return bits == OVERFLOW ? RealResult::overflow() : RealResult{bits};
}

struct Case {
  uint32_t left, right, result;
};

using Operation = RealResult (*)(uint32_t, uint32_t);

void expectCases(Operation operation, const char* name, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.left) + " " + name + " " + hex(c.right));
    EXPECT_EQ(show(operation(c.left, c.right)), show(expected(c.result)));
  }
}

TEST(RealAdd, SumsZerosAndTheHalfReadingOfSubnormals) {
  expectCases(realAdd, "+",
              {
                  {ONE_AND_HALF, TWO_AND_QUARTER, 0x40700000},  // 3.75
                  {ONE, MINUS_ONE, PLUS_ZERO},
                  {MINUS_ZERO, MINUS_ZERO, PLUS_ZERO},
                  {MINUS_ONE, PLUS_ZERO, MINUS_ONE},
                  {PLUS_ZERO, MINUS_ONE, MINUS_ONE},
                  {0x00400000, PLUS_ZERO, 0x00200000},  // each subnormal at half its value
                  {0x00400000, 0x00400000, 0x00400000},
                  {0x00000001, PLUS_ZERO, PLUS_ZERO},
                  {0x80000001, PLUS_ZERO, MINUS_ZERO},
                  {ONE, 0x33800000, 0x3F800001},  // 1 + 2^-24: a tie, away from zero
                  {ONE, 0x337FFFFF, ONE},         // exponents 25 apart: no effect at all
                  {TWO_TO_128, ONE, OVERFLOW},
                  {TWO_TO_128, PLUS_ZERO, OVERFLOW},
                  {LARGEST_BELOW_2_128, 0x73000000, OVERFLOW},  // rounds up to 2^128
                  {LARGEST_BELOW_2_128, 0x72FFFFFF, LARGEST_BELOW_2_128},
                  {THREE_E38, THREE_E38, OVERFLOW},
              });
}

TEST(RealSubtract, LeftMinusRightAndResultsBelowTheNormalRange) {
  expectCases(realSubtract, "-",
              {
                  {ONE_AND_HALF, TWO_AND_QUARTER, 0xBF400000},  // -0.75
                  {TWO_AND_QUARTER, ONE_AND_HALF, 0x3F400000},
                  {0x00800001, 0x00800000, 0x00000001},
                  {TWO_TO_128, TWO_TO_128, PLUS_ZERO},
                  {ONE, ONE, PLUS_ZERO},
                  {PLUS_ZERO, PLUS_ZERO, PLUS_ZERO},
                  {MINUS_ONE, PLUS_ZERO, MINUS_ONE},  // right's sign inverted even for +0
                  // Exponents 25 apart: 1 - 1.5 x 2^-25 is nearer to 3F7FFFFFh, but the
                  // small operand is dropped and the difference comes out one unit large.
                  {ONE, 0x33400000, ONE},
                  {ONE, 0x33C00000, 0x3F7FFFFF},  // 1 - 1.5 x 2^-24: a tie, away from zero
              });
}

TEST(RealMultiply, ProductsRoundingAndTheSubnormalCut) {
  expectCases(realMultiply, "x",
              {
                  {ONE_AND_HALF, TWO_AND_QUARTER, 0x40580000},  // 3.375
                  {0x40400000, 0xC0E00000, 0xC1A80000},         // 3 x -7 = -21
                  {MINUS_ZERO, ONE, PLUS_ZERO},
                  {ONE, MINUS_ZERO, PLUS_ZERO},
                  {MINUS_ONE, PLUS_ZERO, PLUS_ZERO},
                  {0x3F800003, ONE_AND_HALF, 0x3FC00005},  // a tie, away from zero
                  {0x5F800000, 0x5F800000, OVERFLOW},      // 2^64 x 2^64
                  {LARGEST_BELOW_2_128, ONE, LARGEST_BELOW_2_128},
                  {TWO_TO_128, HALF, 0x7F000000},
                  {TWO_TO_128, ONE, OVERFLOW},
                  {0x00400000, ONE, 0x00400000},  // the subnormal read as 2^-127
                  {0x00800000, HALF, 0x00400000},
                  {0x1E3CE508, 0x1E3CE508, 0x000116C2},  // 1e-20 squared, cut
                  {0x9E3CE508, 0x1E3CE508, 0x800116C2},
                  {0x80000001, 0x00000001, PLUS_ZERO},
                  {0xA0000000, 0x20000000, 0x80800000},  // -2^-63 x 2^-63 = -2^-126
                  {0x9A000000, 0x1A000000, MINUS_ZERO},  // -2^-150: the sign stays
              });
}

TEST(RealDivide, QuotientsZeroDivisorsAndSubnormals) {
  expectCases(realDivide, "/",
              {
                  {ONE_AND_HALF, TWO_AND_QUARTER, 0x3F2AAAAB},
                  {ONE, 0x40400000, 0x3EAAAAAB},  // 1 / 3
                  {TWO_AND_QUARTER, ONE_AND_HALF, ONE_AND_HALF},
                  {ONE, PLUS_ZERO, OVERFLOW},
                  {ONE, MINUS_ZERO, OVERFLOW},
                  {PLUS_ZERO, PLUS_ZERO, OVERFLOW},
                  {PLUS_ZERO, ONE, PLUS_ZERO},
                  {MINUS_ZERO, ONE, PLUS_ZERO},
                  {ONE, 0x00400000, 0x7F000000},  // 1 / 2^-127
                  {0x00400000, ONE, 0x00400000},
                  {ONE, 0x00000001, OVERFLOW},  // 2^149
                  {LARGEST_BELOW_2_128, HALF, OVERFLOW},
                  {TWO_TO_128, TWO, 0x7F000000},
                  {0x00000003, TWO, 0x00000001},         // 1.5 x 2^-149: rounded at bit 8, cut at 9
                  {0x80800000, 0x4B000000, 0x80000001},  // -2^-126 / 2^23
                  {0x00800000, 0x7F000000, PLUS_ZERO},   // 2^-253
              });
}

TEST(RealNegate, InvertsTheSignButNeverGivesMinusZero) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {ONE, MINUS_ONE},        {MINUS_ONE, ONE},         {PLUS_ZERO, PLUS_ZERO},
      {MINUS_ZERO, PLUS_ZERO}, {0x00000001, 0x80000001}, {TWO_TO_128, 0xFF800000},
  };
  for (const auto& [x, negated] : cases) {
    SCOPED_TRACE(hex(x));
    EXPECT_EQ(hex(realNegate(x)), hex(negated));
  }
}

TEST(RealCompare, OrdersByValueWithMinusZeroBelowPlusZero) {
  enum Order { BELOW, EQUAL, ABOVE };
  struct OrderCase {
    uint32_t left, right;
    Order order;
  };
  const OrderCase cases[] = {
      {MINUS_ZERO, PLUS_ZERO, BELOW},
      {PLUS_ZERO, MINUS_ZERO, ABOVE},
      {MINUS_ONE, ONE, BELOW},
      {0xC0000000, MINUS_ONE, BELOW},  // -2 against -1
      {ONE, TWO, BELOW},
      {0x3F800001, ONE, ABOVE},
      {ONE, 0x3F800001, BELOW},
      {0xBF800001, MINUS_ONE, BELOW},  // low words decide, turned for negatives
      {TWO_TO_128, LARGEST_BELOW_2_128, ABOVE},
      {ONE, ONE, EQUAL},
      {MINUS_ZERO, MINUS_ZERO, EQUAL},
      {0xBF800001, 0xBF800001, EQUAL},
      {ONE, MINUS_ONE, ABOVE},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(hex(c.left) + " against " + hex(c.right));
    const uint16_t flags = realCompare(c.left, c.right);
    EXPECT_EQ((flags & flag::ZF) != 0, c.order == EQUAL);
    EXPECT_EQ((flags & flag::CF) != 0, c.order == BELOW);
  }
}

TEST(RealCompare, LeavesTheFlagsOfTheDecidingSubtraction) {
  // 3F80h - 4000h (1.0 against 2.0) = FF80h: a borrow and the sign; the low byte 80h
  // has odd parity.
  EXPECT_EQ(realCompare(ONE, TWO), flag::CF | flag::SF);
  // Equal patterns: the low words decide with 0 - 0.
  EXPECT_EQ(realCompare(ONE, ONE), flag::ZF | flag::PF);
  // Different signs compare the right high word against the left: 3F80h - BF80h = 8000h
  // overflows into the sign.
  EXPECT_EQ(realCompare(MINUS_ONE, ONE), flag::CF | flag::PF | flag::SF | flag::OF);
  // Low words 0001h - 0002h: FFFFh, borrow out of the low nibble as well.
  EXPECT_EQ(realCompare(0x3F800001, 0x3F800002), flag::CF | flag::PF | flag::AF | flag::SF);
}

}  // namespace
}  // namespace rts86
