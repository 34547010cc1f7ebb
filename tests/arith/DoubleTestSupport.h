#pragma once
// Small helpers of the numeric library's tests: patterns of host doubles, operations on
// patterns, and random patterns across the exponent range.

#include <bit>
#include <cstdint>
#include <random>

#include "arith/Double.h"

namespace rts86::testing {

inline uint64_t bitsOf(double d) {
  return std::bit_cast<uint64_t>(d);
}
inline double doubleOf(uint64_t bits) {
  return std::bit_cast<double>(bits);
}
inline uint32_t bitsOf(float f) {
  return std::bit_cast<uint32_t>(f);
}

// A pattern with the given sign and exponent field and a random fraction.
inline uint64_t makeDouble(bool negative, uint64_t field, uint64_t fraction) {
  return (negative ? uint64_t{1} << 63 : 0) | (field << 52) | (fraction & (DOUBLE_HIDDEN_BIT - 1));
}

// Random patterns: fractions of random bits, now and then all ones or all zeros (the
// significands at the ends of the range).
class PatternSource {
 public:
  explicit PatternSource(uint64_t seed) : engine_(seed) {}

  uint64_t fraction() {
    switch (engine_() % 8) {
      case 0:
        return 0;
      case 1:
        return DOUBLE_HIDDEN_BIT - 1;
      default:
        return engine_();
    }
  }
  uint64_t field(uint64_t low, uint64_t high) { return low + engine_() % (high - low + 1); }
  bool sign() { return (engine_() & 1) != 0; }
  uint64_t pattern(uint64_t lowField, uint64_t highField) {
    return makeDouble(sign(), field(lowField, highField), fraction());
  }
  // A second operand whose exponent field lies within `spread` of the first one's.
  uint64_t near(uint64_t first, uint64_t spread) {
    const uint64_t f = (first >> 52) & 0x7FF;
    const uint64_t low = f > spread ? f - spread : 1;
    const uint64_t high = f + spread < 2047 ? f + spread : 2047;
    return makeDouble(sign(), field(low, high), fraction());
  }
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace rts86::testing
