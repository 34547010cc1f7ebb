#pragma once
// REAL patterns for the random tests: uniform patterns, and patterns built from the
// exponent fields and fractions where the package's paths part (zero and subnormal
// fields, the top of the range, operands close in exponent, fractions at their ends).

#include <cstdint>
#include <random>

namespace rts86::testing {

class RealSamples {
 public:
  explicit RealSamples(uint32_t seed) : engine_(seed) {}

  uint32_t any() { return static_cast<uint32_t>(engine_()); }

  // A pattern of interest, on its own.
  uint32_t pick() { return build(exponentField(), fraction(), coin()); }

  // A pattern whose exponent field lies within `reach` of the given one's (clamped to
  // 0..255), so that the two operands interact in an addition.
  uint32_t near(uint32_t other, int reach) {
    const int field = static_cast<int>((other >> 23) & 0xFF) + between(-reach, reach);
    const int clamped = field < 0 ? 0 : (field > 255 ? 255 : field);
    return build(static_cast<uint32_t>(clamped), fraction(), coin());
  }

  // A pattern with a normal exponent field (1 to 254) in [low, high].
  uint32_t normal(int low = 1, int high = 254) {
    return build(static_cast<uint32_t>(between(low, high)), fraction(), coin());
  }

  bool coin() { return (engine_() & 1) != 0; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

 private:
  static uint32_t build(uint32_t field, uint32_t fraction, bool negative) {
    return (negative ? 0x80000000u : 0) | field << 23 | fraction;
  }

  struct Range {
    uint32_t low, high;
  };
  // Each range is drawn as often as the others; the full ranges appear twice.
  static constexpr Range kFields[] = {{0, 0}, {1, 3}, {252, 255}, {100, 155}, {0, 255}, {0, 255}};
  static constexpr Range kFractions[] = {
      {0, 0}, {0x7FFFFF, 0x7FFFFF}, {0, 15}, {0x7FFFF0, 0x7FFFFF}, {0, 0x7FFFFF}, {0, 0x7FFFFF}};

  uint32_t from(const Range (&ranges)[6]) {
    const Range& range = ranges[between(0, 5)];
    return std::uniform_int_distribution<uint32_t>(range.low, range.high)(engine_);
  }
  uint32_t exponentField() { return from(kFields); }
  uint32_t fraction() { return from(kFractions); }

  std::mt19937 engine_;
};

}  // namespace rts86::testing
