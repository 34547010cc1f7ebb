#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "arith/Double.h"
#include "tests/arith/DoubleTestSupport.h"

namespace rts86 {
namespace {

using testing::bitsOf;
using testing::doubleOf;
using testing::PatternSource;

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
  return text;
}

TEST(RealFromDouble, RoundsTiesAwayAndReportsFromTwoToThe126) {
  struct Case {
    uint64_t value;
    uint32_t real;
    bool overflow;
  };
  const Case cases[] = {
      {bitsOf(1.0 + 0x1p-24), 0x3F800001, false},  // a tie, away from zero
      {bitsOf(-(1.0 + 0x1p-24)), 0xBF800001, false},
      {bitsOf(1.0 + 0x1p-24 + 0x1p-52), 0x3F800001, false},
      {bitsOf(1.0 - 0x1p-25), 0x3F800000, false},
      {bitsOf(0.1), 0x3DCCCCCD, false},
      {bitsOf(1e37), 0x7CF0BDC2, false},
      {bitsOf(1e38), 0x7FFFFFFF, true},
      {bitsOf(-1e38), 0xFFFFFFFF, true},
      {bitsOf(0x1p126), 0x7FFFFFFF, true},
      {bitsOf(0x1p126 * (1 - 0x1p-25)), 0x7E800000, false},   // rounds up to 2^126
      {bitsOf(0x1p-126 * (1 - 0x1p-25)), 0x00800000, false},  // up to the smallest normal
      {bitsOf(0x1p-127), 0, false},
      {bitsOf(-0x1p-127), 0, false},  // +0, not -0
      {0x8000000000000000, 0, false},
      {0x7FF0000000000000, 0x7FFFFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.value));
    const Packed<uint32_t> real = realFromDouble(readDouble(c.value));
    EXPECT_EQ(hex(real.bits), hex(c.real));
    EXPECT_EQ(real.overflow, c.overflow);
  }
}

// Away from the ties the host's narrowing (ties to even) is the oracle; at a tie the
// result is the neighbour of larger magnitude.
TEST(RealFromDouble, MatchesTheHostNarrowingOutsideTies) {
  PatternSource source(0x5EED0101);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = source.pattern(1023 - 125, 1023 + 125);
    if (i % 4 == 0) bits = (bits & ~uint64_t{0x1FFFFFFF}) | 0x10000000;  // make a tie
    const double d = doubleOf(bits);
    const uint32_t real = realFromDouble(readDouble(bits)).bits;
    const float host = static_cast<float>(d);
    const bool tie = (bits & 0x1FFFFFFF) == 0x10000000;
    if (!tie) {
      ASSERT_EQ(real, bitsOf(host)) << hex(bits);
    } else {
      const float away = std::fabs(host) > std::fabs(d) ? host : std::nextafter(host, 2 * host);
      ASSERT_EQ(real, bitsOf(away)) << hex(bits);
    }
  }
}

TEST(LongFromDouble, TruncatesWrapsAndSaturates) {
  struct Case {
    uint64_t value;
    uint32_t n;
    bool overflow;
  };
  const Case cases[] = {
      {bitsOf(0.5), 0, false},
      {bitsOf(-0.5), 0, false},
      {bitsOf(-1.9999), 0xFFFFFFFF, false},
      {bitsOf(2147483647.9), 2147483647, false},
      {bitsOf(2147483648.0), 0x80000000, false},
      {bitsOf(3.0e9), 0xB2D05E00, false},
      {bitsOf(-3.0e9), 1294967296, false},
      {bitsOf(4294967295.5), 0xFFFFFFFF, false},
      {bitsOf(0x1p32), 0x7FFFFFFF, true},
      {bitsOf(-0x1p32), 0x80000000, true},
      {bitsOf(1e300), 0x7FFFFFFF, true},
      {bitsOf(-123456.75), static_cast<uint32_t>(-123456), false},
      {0x800FFFFFFFFFFFFF, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.value));
    const Packed<uint32_t> n = longFromDouble(readDouble(c.value));
    EXPECT_EQ(hex(n.bits), hex(c.n));
    EXPECT_EQ(n.overflow, c.overflow);
  }
}

TEST(LongFromDouble, MatchesTheHostTruncationModuloTwoToThe32) {
  PatternSource source(0x5EED0102);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t bits = source.pattern(1023 - 4, 1023 + 31);
    const double t = std::trunc(doubleOf(bits));
    const auto magnitude = static_cast<uint32_t>(std::fabs(t));
    const uint32_t expected = t < 0 ? 0u - magnitude : magnitude;
    const Packed<uint32_t> n = longFromDouble(readDouble(bits));
    ASSERT_FALSE(n.overflow);
    ASSERT_EQ(n.bits, expected) << hex(bits);
  }
}

TEST(WideningConversions, ExamplesAndTheAllOnesField) {
  EXPECT_EQ(hex(packDouble(doubleFromLong(2147483647)).bits), "41dfffffffc00000");
  EXPECT_EQ(hex(packDouble(doubleFromLong(-1)).bits), "bff0000000000000");
  EXPECT_EQ(packDouble(doubleFromLong(0)).bits, 0u);
  EXPECT_EQ(hex(packDouble(doubleFromLong(INT32_MIN)).bits), "c1e0000000000000");
  EXPECT_EQ(hex(realFromDouble(doubleFromLong(16777217)).bits), "4b800001");
  EXPECT_EQ(hex(realFromDouble(doubleFromLong(2147483647)).bits), "4f000000");
  EXPECT_EQ(hex(realFromDouble(doubleFromLong(INT32_MIN)).bits), "cf000000");
  EXPECT_EQ(hex(packDouble(doubleFromReal(0x7F800000)).bits), "47f0000000000000");
  EXPECT_EQ(hex(packDouble(doubleFromReal(0xFF800001)).bits), "c7f0000020000000");
  EXPECT_EQ(packDouble(doubleFromReal(0x00400000)).bits, 0u);
  EXPECT_EQ(packDouble(doubleFromReal(0x80000000)).bits, 0u);
}

// The widenings are exact: the host's own conversions are the oracle.
TEST(WideningConversions, AreExact) {
  std::mt19937_64 engine(0x5EED0103);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t width = engine() % 32;
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(engine() >> width));
    ASSERT_EQ(packDouble(doubleFromLong(n)).bits, bitsOf(static_cast<double>(n))) << n;
    uint32_t real = static_cast<uint32_t>(engine());
    const uint32_t field = (real >> 23) & 0xFF;
    if (field == 0 || field == 0xFF) real ^= 0x40000000;  // a normal host float
    ASSERT_EQ(packDouble(doubleFromReal(real)).bits,
              bitsOf(static_cast<double>(std::bit_cast<float>(real))))
        << hex(real);
  }
}

}  // namespace
}  // namespace rts86
