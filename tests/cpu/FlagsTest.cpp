// The ALU flags computed by the host's own instructions against the portable formulas:
// every byte operand pair with and without carry, and a spread of word operands.

#include <gtest/gtest.h>

#include <random>

#include "host/cpu/Flags.h"

namespace rts86::host::test {
namespace {

#ifdef RTS86_HOST_FLAGS

// The host's flags carry LAHF's bit 1 along: only the six are compared.
uint16_t arithmetic(uint16_t flags) {
  return flags & flag::ARITHMETIC;
}

TEST(HostFlagsTest, ByteAdditionAndSubtractionMatchThePortableFormulas) {
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      for (uint32_t carry = 0; carry < 2; ++carry) {
        const auto x = static_cast<uint8_t>(a), y = static_cast<uint8_t>(b);
        uint8_t sum = x, difference = x;
        ASSERT_EQ(arithmetic(addOnHost<uint8_t>(sum, y, carry)),
                  addFlagsPortable<uint8_t>(x, y, carry))
            << a << " + " << b << " + " << carry;
        ASSERT_EQ(sum, static_cast<uint8_t>(a + b + carry));
        ASSERT_EQ(arithmetic(subOnHost<uint8_t>(difference, y, carry)),
                  subFlagsPortable<uint8_t>(x, y, carry))
            << a << " - " << b << " - " << carry;
        ASSERT_EQ(difference, static_cast<uint8_t>(a - b - carry));
      }
    }
    ASSERT_EQ(szpOnHost<uint8_t>(static_cast<uint8_t>(a)),
              szpFlags<uint8_t>(static_cast<uint8_t>(a)));
  }
}

TEST(HostFlagsTest, WordAdditionAndSubtractionMatchThePortableFormulas) {
  std::mt19937 rng(86);
  const uint16_t edges[] = {0x0000, 0x0001, 0x000F, 0x0010, 0x00FF, 0x0100,
                            0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
  auto check = [](uint16_t x, uint16_t y, uint32_t carry) {
    uint16_t sum = x, difference = x;
    ASSERT_EQ(arithmetic(addOnHost<uint16_t>(sum, y, carry)),
              addFlagsPortable<uint16_t>(x, y, carry))
        << x << " + " << y << " + " << carry;
    ASSERT_EQ(sum, static_cast<uint16_t>(x + y + carry));
    ASSERT_EQ(arithmetic(subOnHost<uint16_t>(difference, y, carry)),
              subFlagsPortable<uint16_t>(x, y, carry))
        << x << " - " << y << " - " << carry;
    ASSERT_EQ(difference, static_cast<uint16_t>(x - y - carry));
    ASSERT_EQ(szpOnHost<uint16_t>(x), szpFlags<uint16_t>(x)) << x;
  };
  for (const uint16_t x : edges) {
    for (const uint16_t y : edges) {
      check(x, y, 0);
      check(x, y, 1);
    }
  }
  for (int i = 0; i < 200000; ++i) {
    check(static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), rng() & 1u);
  }
}

#else

TEST(HostFlagsTest, PortableFormulasOnly) {
  GTEST_SKIP() << "not an x86 host";
}

#endif

}  // namespace
}  // namespace rts86::host::test
