#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdio>
#include <string>

#include "arith/Double.h"
#include "tests/arith/DoubleReference.h"
#include "tests/arith/DoubleTestSupport.h"

namespace rts86 {
namespace {

using testing::bitsOf;
using testing::doubleOf;
using testing::PatternSource;

enum class Op { add, subtract, multiply, divide };

DoubleValue apply(Op op, const DoubleValue& l, const DoubleValue& r) {
  switch (op) {
    case Op::add:
      return doubleAdd(l, r);
    case Op::subtract:
      return doubleSubtract(l, r);
    case Op::multiply:
      return doubleMultiply(l, r);
    case Op::divide:
      return doubleDivide(l, r);
  }
  return {};
}

DoubleValue applyReference(Op op, const DoubleValue& l, const DoubleValue& r) {
  switch (op) {
    case Op::add:
      return reference::add(l, r);
    case Op::subtract:
      return reference::add(l, doubleNegate(r));
    case Op::multiply:
      return reference::multiply(l, r);
    case Op::divide:
      return reference::divide(l, r);
  }
  return {};
}

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

TEST(DoubleReading, ZeroExponentFieldIsPlusZeroAndAllOnesIsOrdinary) {
  EXPECT_EQ(readDouble(0x8000000000000000), DOUBLE_ZERO);
  EXPECT_EQ(readDouble(0x000FFFFFFFFFFFFF), DOUBLE_ZERO);
  EXPECT_EQ(readDouble(0x800FFFFFFFFFFFFF), DOUBLE_ZERO);
  EXPECT_EQ(readDouble(0x7FF0000000000000), (DoubleValue{false, 1024, DOUBLE_HIDDEN_BIT}));
  EXPECT_EQ(readDouble(0xFFFFFFFFFFFFFFFF), (DoubleValue{true, 1024, 2 * DOUBLE_HIDDEN_BIT - 1}));
  EXPECT_EQ(readDouble(bitsOf(-1.5)), (DoubleValue{true, 0, DOUBLE_HIDDEN_BIT * 3 / 2}));
}

TEST(DoublePacking, RangeEndsUnderflowAndSaturation) {
  struct Case {
    DoubleValue value;
    uint64_t bits;
    bool overflow;
  };
  const uint64_t h = DOUBLE_HIDDEN_BIT;
  const Case cases[] = {
      {DOUBLE_ZERO, 0, false},
      {{false, -1022, h}, 0x0010000000000000, false},  // the smallest normal
      {{true, -1023, h}, 0, false},                    // below it: +0.0, even for a negative
      {{false, -5000, 2 * h - 1}, 0, false},
      {{false, 1024, h}, 0x7FF0000000000000, false},  // the all-ones field
      {{true, 1024, 2 * h - 1}, 0xFFFFFFFFFFFFFFFF, false},
      {{false, 1025, h}, 0x7FFFFFFFFFFFFFFF, true},
      {{true, 1025, h}, 0xFFFFFFFFFFFFFFFF, true},
      {{false, 40000, h}, 0x7FFFFFFFFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.bits));
    const Packed<uint64_t> packed = packDouble(c.value);
    EXPECT_EQ(packed.bits, c.bits);
    EXPECT_EQ(packed.overflow, c.overflow);
  }
}

TEST(DoubleArithmetic, ExamplesGiveTheirBitPatterns) {
  struct Case {
    Op op;
    uint64_t left, right, result;
    bool overflow;
  };
  const uint64_t one = bitsOf(1.0);
  const Case cases[] = {
      // Truncating addition: one unit below the rounded sum.
      {Op::add, bitsOf(0.1), bitsOf(0.2), 0x3FD3333333333333, false},
      // Exponents 52 apart: the smaller operand is dropped.
      {Op::add, one, bitsOf(0x1p-52), one, false},
      {Op::subtract, one, bitsOf(0x1p-52), one, false},
      {Op::add, one, bitsOf(0x1p-51), 0x3FF0000000000002, false},
      {Op::add, bitsOf(2.5), bitsOf(-2.5), 0, false},
      {Op::subtract, one, bitsOf(2.0), bitsOf(-1.0), false},
      // The right operand is cut before the subtraction: 0.75 where 0.75 - 2^-54 is exact.
      {Op::subtract, one, 0x3FD0000000000001, bitsOf(0.75), false},
      // A zero or subnormal operand is +0.0: the other comes back as it is.
      {Op::add, 0x800FFFFFFFFFFFFF, bitsOf(-3.0), bitsOf(-3.0), false},
      {Op::add, 0x7FF0000000000000, 0x7FF0000000000000, 0x7FFFFFFFFFFFFFFF, true},
      {Op::subtract, 0xFFF0000000000000, 0x7FF0000000000000, 0xFFFFFFFFFFFFFFFF, true},
      {Op::multiply, bitsOf(0.1), bitsOf(0.2), 0x3F947AE147AE147A, false},
      {Op::multiply, bitsOf(0x1p1023), bitsOf(2.0), 0x7FF0000000000000, false},
      {Op::multiply, bitsOf(0x1p1023), bitsOf(4.0), 0x7FFFFFFFFFFFFFFF, true},
      {Op::multiply, bitsOf(-1e300), bitsOf(1e300), 0xFFFFFFFFFFFFFFFF, true},
      {Op::multiply, bitsOf(1e-300), bitsOf(1e-300), 0, false},
      {Op::multiply, bitsOf(-0.0), one, 0, false},
      {Op::multiply, bitsOf(-3.0), bitsOf(7.0), bitsOf(-21.0), false},
      {Op::divide, one, bitsOf(3.0), 0x3FD5555555555554, false},
      {Op::divide, bitsOf(10.0), bitsOf(3.0), 0x400AAAAAAAAAAAAA, false},
      {Op::divide, one, bitsOf(2.0), bitsOf(0.5), false},
      {Op::divide, 0, one, 0, false},
      {Op::divide, bitsOf(-6.0), bitsOf(3.0), bitsOf(-2.0), false},
      {Op::divide, 0x7FFFFFFFFFFFFFFF, bitsOf(0.5), 0x7FFFFFFFFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.left) + " op " + std::to_string(static_cast<int>(c.op)) + " " +
                 hex(c.right));
    const Packed<uint64_t> packed =
        packDouble(apply(c.op, readDouble(c.left), readDouble(c.right)));
    EXPECT_EQ(hex(packed.bits), hex(c.result));
    EXPECT_EQ(packed.overflow, c.overflow);
  }
}

TEST(DoubleArithmetic, NegationAndComparison) {
  EXPECT_EQ(packDouble(doubleNegate(readDouble(bitsOf(-0.0)))).bits, 0u);
  EXPECT_EQ(packDouble(doubleNegate(readDouble(bitsOf(1.5)))).bits, 0xBFF8000000000000u);
  EXPECT_EQ(packDouble(doubleNegate(readDouble(0x800FFFFFFFFFFFFF))).bits, 0u);

  struct Case {
    uint64_t left, right;
    std::strong_ordering order;
  };
  const Case cases[] = {
      {bitsOf(-0.0), 0, std::strong_ordering::equal},
      {0x000FFFFFFFFFFFFF, 0, std::strong_ordering::equal},
      {bitsOf(1.0), 0x3FF0000000000001, std::strong_ordering::less},
      {bitsOf(-1.0), bitsOf(-2.0), std::strong_ordering::greater},
      {bitsOf(-1e-300), 0x8000000000000001, std::strong_ordering::less},  // below zero
      {bitsOf(1e-300), bitsOf(-0.0), std::strong_ordering::greater},
      {0x7FF0000000000000, 0x7FEFFFFFFFFFFFFF, std::strong_ordering::greater},
      {bitsOf(2.0), bitsOf(1.5), std::strong_ordering::greater},
      {bitsOf(-7.0), bitsOf(-7.0), std::strong_ordering::equal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.left) + " <=> " + hex(c.right));
    EXPECT_EQ(doubleCompare(readDouble(c.left), readDouble(c.right)), c.order);
    EXPECT_EQ(doubleCompare(readDouble(c.right), readDouble(c.left)), 0 <=> c.order);
  }
}

// The fast forms (one shift, one 64-bit digit sum, one division) against the model of
// one shift per place, 16-bit digits with carries and one quotient bit per step.
TEST(DoubleArithmetic, AgreesWithTheSixteenBitModel) {
  PatternSource source(0x5EED0001);
  const Op ops[] = {Op::add, Op::subtract, Op::multiply, Op::divide};
  for (int i = 0; i < 100000; ++i) {
    const uint64_t l = source.pattern(0, 2047);
    // Near exponents exercise the alignment and the cancellation of the addition.
    const uint64_t r = (i % 2 == 0) ? source.near(l, 60) : source.pattern(0, 2047);
    for (Op op : ops) {
      const DoubleValue left = readDouble(l), right = readDouble(r);
      if (op == Op::divide && right.isZero()) continue;
      const DoubleValue fast = apply(op, left, right);
      const DoubleValue model = applyReference(op, left, right);
      ASSERT_EQ(fast, model) << hex(l) << " op " << static_cast<int>(op) << " " << hex(r);
      const Packed<uint64_t> packed = packDouble(fast), modelPacked = reference::pack(model);
      ASSERT_EQ(packed.bits, modelPacked.bits) << hex(l) << " " << hex(r);
      ASSERT_EQ(packed.overflow, modelPacked.overflow);
    }
  }
}

// Patterns whose value and whose results lie well inside the host's normal range.
uint64_t midRange(PatternSource& source) {
  return source.pattern(1023 - 400, 1023 + 400);
}

// The host's correctly rounded result, moved to the truncated one: the exact error of
// the rounding (by fma) tells on which side of the exact value the host landed.
double truncatedQuotient(double n, double d) {
  const double magnitude = std::fabs(n) / std::fabs(d);
  const double rest = std::fma(-magnitude, std::fabs(d), std::fabs(n));  // exactly
  const double truncated = rest < 0 ? std::nextafter(magnitude, 0.0) : magnitude;
  return (n < 0) != (d < 0) ? -truncated : truncated;
}
double truncatedProduct(double a, double b) {
  const double magnitude = std::fabs(a) * std::fabs(b);
  const double error = std::fma(std::fabs(a), std::fabs(b), -magnitude);  // exactly
  const double truncated = error < 0 ? std::nextafter(magnitude, 0.0) : magnitude;
  return (a < 0) != (b < 0) ? -truncated : truncated;
}

TEST(DoubleArithmetic, DivisionIsTheTruncatedQuotient) {
  PatternSource source(0x5EED0002);
  int checked = 0;
  for (int i = 0; i < 100000; ++i) {
    const uint64_t n = midRange(source), d = midRange(source);
    const double q = doubleOf(packDouble(doubleDivide(readDouble(n), readDouble(d))).bits);
    const double truncated = truncatedQuotient(doubleOf(n), doubleOf(d));
    const bool dividendAtLeast = (n & (DOUBLE_HIDDEN_BIT - 1)) >= (d & (DOUBLE_HIDDEN_BIT - 1));
    if (dividendAtLeast) {
      ASSERT_EQ(bitsOf(q), bitsOf(truncated)) << hex(n) << " / " << hex(d);
      ++checked;
    } else {
      // 0 or 1 unit of the last place below, with a last bit of 0.
      ASSERT_TRUE(q == truncated || q == std::nextafter(truncated, 0.0)) << hex(n) << hex(d);
      ASSERT_EQ(bitsOf(q) & 1, 0u);
    }
  }
  EXPECT_GT(checked, 40000);
}

TEST(DoubleArithmetic, ProductIsAtMostSevenUnitsBelowTheTruncatedOne) {
  PatternSource source(0x5EED0003);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t a = midRange(source), b = midRange(source);
    const DoubleValue l = readDouble(a), r = readDouble(b);
    const uint64_t product = packDouble(doubleMultiply(l, r)).bits;
    ASSERT_EQ(product, packDouble(doubleMultiply(r, l)).bits) << "commutative";
    const uint64_t truncated = bitsOf(truncatedProduct(doubleOf(a), doubleOf(b)));
    // Same sign and binade: the patterns count units of the last place.
    ASSERT_LE(product, truncated) << hex(a) << " x " << hex(b);
    ASSERT_LE(truncated - product, 7u) << hex(a) << " x " << hex(b);
  }
}

}  // namespace
}  // namespace rts86
