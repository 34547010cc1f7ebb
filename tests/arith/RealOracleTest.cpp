// The REAL package against the host's IEEE 754 arithmetic, for normal operands and
// normal results, where the package's rules coincide with IEEE 754 but for its ties,
// which go away from zero.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "arith/Real.h"
#include "tests/arith/RealSamples.h"

namespace rts86 {
namespace {

using testing::RealSamples;

float asFloat(uint32_t bits) {
  return std::bit_cast<float>(bits);
}
uint32_t asBits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// The float nearest to an exact double, ties away from zero; an overflow beyond the
// largest float.
RealResult nearestAwayFromZero(double exact) {
  const float nearest = static_cast<float>(exact);  // ties to even
  if (std::isinf(nearest)) return RealResult::overflow();
  if (static_cast<double>(nearest) == exact) return asBits(nearest);
  const bool nearestIsAbove = std::fabs(static_cast<double>(nearest)) > std::fabs(exact);
  const float other =
      std::nextafter(nearest, nearestIsAbove ? 0.0f : std::copysign(INFINITY, nearest));
  const bool tie = static_cast<double>(nearest) + static_cast<double>(other) == 2 * exact;
  if (tie && !nearestIsAbove) {
    if (std::isinf(other)) return RealResult::overflow();
    return asBits(other);
  }
  return asBits(nearest);
}

std::string show(RealResult result) {
  if (!result) return "overflow";
  char text[12];
  std::snprintf(text, sizeof text, "%08X", *result);
  return text;
}

bool inNormalRange(double value) {
  return std::fabs(value) >= std::numeric_limits<float>::min();
}

TEST(RealOracle, DivisionOfNormalOperandsIsCorrectlyRounded) {
  RealSamples samples(31337);
  int checked = 0;
  for (int i = 0; i < 100000; ++i) {
    const uint32_t left = i % 2 ? samples.normal() : samples.normal(100, 155);
    const uint32_t right = i % 2 ? samples.normal() : samples.normal(100, 155);
    const float quotient = asFloat(left) / asFloat(right);
    // Above the smallest normal float, so that the exact quotient is normal too.
    if (!std::isfinite(quotient) || std::fabs(quotient) <= std::numeric_limits<float>::min()) {
      continue;
    }
    ++checked;
    const RealResult result = realDivide(left, right);
    ASSERT_TRUE(result) << std::hex << left << " / " << right;
    ASSERT_EQ(*result, asBits(quotient)) << std::hex << left << " / " << right;
  }
  EXPECT_GT(checked, 50000);
}

TEST(RealOracle, MultiplicationOfNormalOperandsRoundsTiesAwayFromZero) {
  RealSamples samples(4242);
  int checked = 0;
  for (int i = 0; i < 100000; ++i) {
    const uint32_t left = samples.normal(i % 2 ? 1 : 100, i % 2 ? 254 : 155);
    const uint32_t right = i % 3 ? samples.normal(100, 155) : samples.normal();
    // Exact in a double: two 24-bit mantissas make at most 48 bits.
    const double exact = static_cast<double>(asFloat(left)) * static_cast<double>(asFloat(right));
    if (!inNormalRange(exact)) continue;
    ++checked;
    ASSERT_EQ(show(realMultiply(left, right)), show(nearestAwayFromZero(exact)))
        << std::hex << left << " x " << right;
  }
  EXPECT_GT(checked, 50000);
}

// Equal signs: the cut bits of the smaller operand lie below the rounding bit, so the
// sum is the exact sum rounded, ties away from zero. Different signs: exponents up to 8
// apart lose nothing in the guard bits and round the same way; further apart the cut
// bits make the magnitude at most one unit in the last place too large, never too small.
TEST(RealOracle, AdditionIsRoundedOrOneUnitLargerForEffectiveSubtraction) {
  RealSamples samples(271828);
  int checked = 0;
  int oneUnitLarger = 0;
  for (int i = 0; i < 100000; ++i) {
    const uint32_t left = samples.normal();
    const uint32_t right = samples.near(left, 30);
    if (realExponentField(right) == 0 || realExponentField(right) == 255) continue;
    const int distance = std::abs(realExponentField(left) - realExponentField(right));
    // Exact in a double while the operands lie at most 29 places apart; beyond that the
    // smaller one is below a quarter unit of the larger and the double's rounding
    // cannot move the float's.
    const double sum = static_cast<double>(asFloat(left)) + static_cast<double>(asFloat(right));
    if (sum == 0 || !inNormalRange(sum)) continue;
    ++checked;
    const RealResult result = realAdd(left, right);
    const RealResult rounded = nearestAwayFromZero(sum);
    const bool effectiveSubtraction = realIsNegative(left) != realIsNegative(right);
    if (!effectiveSubtraction || distance <= 8) {
      ASSERT_EQ(show(result), show(rounded)) << std::hex << left << " + " << right;
      continue;
    }
    ASSERT_TRUE(result && rounded) << std::hex << left << " + " << right;
    ASSERT_TRUE(*result == *rounded || *result == *rounded + 1)
        << std::hex << left << " + " << right << " gives " << *result << ", rounded " << *rounded;
    oneUnitLarger += *result != *rounded;
  }
  EXPECT_GT(checked, 50000);
  EXPECT_GT(oneUnitLarger, 0);  // the departure is real, and the samples reach it
}

}  // namespace
}  // namespace rts86
