#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "arith/Long.h"
#include "tests/arith/LongReference.h"

namespace rts86 {
namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

TEST(LongMultiply, ProductsModulo2To32) {
  struct Case {
    int32_t a, b, product;
  };
  const Case cases[] = {
      {6, 7, 42},        {-6, 7, -42},
      {6, -7, -42},      {-6, -7, 42},
      {65536, 65536, 0}, {kMax, 2, -2},
      {kMin, -1, kMin},  {123456, -789, -97406784},
      {kMin, kMin, 0},   {0, kMin, 0},
      {-1, -1, 1},       {0x10001, 0x10001, 0x20001},  // aH x bH is never formed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " x " + std::to_string(c.b));
    EXPECT_EQ(longMultiply(c.a, c.b).product, c.product);
  }
}

TEST(LongDivide, QuotientTruncatesRemainderTakesTheDividendsSign) {
  struct Case {
    int32_t n, d, quotient, remainder;
  };
  const Case cases[] = {
      {7, 2, 3, 1},
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-7, -2, 3, -1},
      {100000, 7, 14285, 5},
      {-100000, 7, -14285, -5},
      {kMax, 65536, 32767, 65535},         // the divisor's high word is 1: the 32-step loop
      {-305419896, 65537, -4660, -17476},  // remainder BBBCh in its low word
      {5, 305419896, 0, 5},
      {kMin, -1, kMin, 0},
      {kMin, 1, kMin, 0},
      {kMin, kMin, 1, 0},
      {kMax, kMin, 0, kMax},
      {0x7FFF0000, 0x7FFF, 0x10000, 0},  // d equal to n's high word: two divisions
      {0x7FFEFFFF, 0x7FFF, 0xFFFF, 0x7FFE},
      {0, -3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " / " + std::to_string(c.d));
    const LongQuotient q = longDivide(c.n, c.d);
    EXPECT_EQ(q.quotient, c.quotient);
    EXPECT_EQ(q.remainder, c.remainder);
  }
}

TEST(LongSignFlags, BitZeroForDifferentSignsBitOneForANegativeFirstOperand) {
  struct Case {
    int32_t x, y;
    uint8_t flags;
  };
  const Case cases[] = {
      {1, 1, 0}, {-1, 1, 3}, {1, -1, 1}, {-1, -1, 2}, {0, kMin, 1}, {kMin, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(longSignFlags(c.x, c.y), c.flags);
    EXPECT_EQ(longMultiply(c.x, c.y).signFlags, c.flags);
    if (c.y != 0) {
      EXPECT_EQ(longDivide(c.x, c.y).signFlags, c.flags);
    }
  }
}

// Operands of every size: the divisor's high word zero or not, below, at and above the
// dividend's high word, and the ends of the range.
int32_t sampleLong(std::mt19937& engine) {
  static constexpr int32_t kEdges[] = {0, 1, -1, 2, 0xFFFF, 0x10000, -0x10000, kMin, kMax};
  const auto bits = static_cast<uint32_t>(engine());
  switch (engine() % 4) {
    case 0:
      return kEdges[bits % std::size(kEdges)];
    case 1:
      return static_cast<int16_t>(bits);  // small, either sign
    case 2:
      return static_cast<int32_t>(bits >> (bits % 31));
    default:
      return static_cast<int32_t>(bits);
  }
}

TEST(LongModel, FastFormsGiveTheBitsOfTheSixteenBitSteps) {
  std::mt19937 engine(20240611);
  for (int i = 0; i < 200000; ++i) {
    const int32_t x = sampleLong(engine);
    const int32_t y = sampleLong(engine);
    const LongProduct product = longMultiply(x, y);
    const LongProduct expectedProduct = reference::longMultiply(x, y);
    ASSERT_EQ(product.product, expectedProduct.product) << x << " x " << y;
    ASSERT_EQ(product.signFlags, expectedProduct.signFlags) << x << " x " << y;
    if (y == 0) continue;
    const LongQuotient q = longDivide(x, y);
    const LongQuotient expected = reference::longDivide(x, y);
    ASSERT_EQ(q.quotient, expected.quotient) << x << " / " << y;
    ASSERT_EQ(q.remainder, expected.remainder) << x << " / " << y;
    ASSERT_EQ(q.signFlags, expected.signFlags) << x << " / " << y;
  }
}

}  // namespace
}  // namespace rts86
