#include "tests/arith/DoubleReference.h"

#include <array>

namespace rts86::reference {
namespace {

constexpr uint64_t kHidden = uint64_t{1} << 52;

void normalise(uint64_t& m, int32_t& e) {
  while (m >= 2 * kHidden) {
    m >>= 1;
    ++e;
  }
  while (m < kHidden) {
    m <<= 1;
    --e;
  }
}

// Four 16-bit words, word 0 lowest; adds a 32-bit product at word `at`, carrying up
// one word at a time.
struct Accumulator {
  std::array<uint16_t, 5> word{};

  void add(uint32_t value, int at) {
    uint32_t carry = value;
    for (int i = at; carry != 0 && i < 5; ++i) {
      const uint32_t sum = uint32_t{word[i]} + (carry & 0xFFFF);
      word[i] = static_cast<uint16_t>(sum);
      carry = (carry >> 16) + (sum >> 16);
    }
  }
  uint64_t value() const {
    uint64_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 16) | word[i];
    return v;
  }
};

}  // namespace

DoubleValue add(const DoubleValue& left, const DoubleValue& right) {
  if (right.isZero()) return left;
  if (left.isZero()) return right;
  DoubleValue big = left, small = right;
  if (right.exponent > left.exponent) std::swap(big, small);
  const int32_t d = big.exponent - small.exponent;
  if (d >= 52) return big;
  uint64_t ms = small.significand;
  for (int32_t i = 0; i < d; ++i) ms >>= 1;
  int32_t e = big.exponent;
  uint64_t m;
  bool negative;
  if (big.negative == small.negative) {
    m = big.significand + ms;
    negative = big.negative;
    if (m >= 2 * kHidden) {
      m >>= 1;
      ++e;
    }
  } else {
    if (big.significand == ms) return DoubleValue{};
    if (big.significand > ms) {
      m = big.significand - ms;
      negative = big.negative;
    } else {
      m = ms - big.significand;
      negative = small.negative;
    }
    while (m < kHidden) {
      m <<= 1;
      --e;
    }
  }
  return DoubleValue{negative, e, m};
}

DoubleValue multiply(const DoubleValue& left, const DoubleValue& right) {
  if (left.isZero() || right.isZero()) return DoubleValue{};
  const uint64_t a = left.significand * 64, b = right.significand * 64;
  uint16_t ad[4], bd[4];
  for (int i = 0; i < 4; ++i) {
    ad[i] = static_cast<uint16_t>(a >> (16 * i));
    bd[i] = static_cast<uint16_t>(b >> (16 * i));
  }
  auto product = [&](int i, int j) { return uint32_t{ad[i]} * uint32_t{bd[j]}; };
  Accumulator r;
  r.add(product(3, 3), 2);
  r.add(product(3, 2), 1);
  r.add(product(2, 3), 1);
  r.add(product(3, 1), 0);
  r.add(product(2, 2), 0);
  r.add(product(1, 3), 0);
  r.add(product(3, 0) >> 16, 0);
  r.add(product(2, 1) >> 16, 0);
  r.add(product(1, 2) >> 16, 0);
  r.add(product(0, 3) >> 16, 0);
  uint64_t m = r.value();
  int32_t e = left.exponent + right.exponent;
  normalise(m, e);
  return DoubleValue{left.negative != right.negative, e, m};
}

DoubleValue divide(const DoubleValue& dividend, const DoubleValue& divisor) {
  if (dividend.isZero()) return DoubleValue{};
  uint64_t rest = dividend.significand;
  uint64_t q = 0;
  // Restoring division of MN x 2^52 by MD: the first bit, then 52 more.
  for (int step = 0; step <= 52; ++step) {
    if (step > 0) rest <<= 1;
    q <<= 1;
    if (rest >= divisor.significand) {
      rest -= divisor.significand;
      q |= 1;
    }
  }
  int32_t e = dividend.exponent - divisor.exponent;
  if (q < kHidden) {
    q <<= 1;
    --e;
  }
  return DoubleValue{dividend.negative != divisor.negative, e, q};
}

Packed<uint64_t> pack(const DoubleValue& value) {
  if (value.isZero()) return {0, false};
  const int32_t field = value.exponent + 1023;
  if (field <= 0) return {0, false};
  const uint64_t sign = value.negative ? uint64_t{0x8000} << 48 : 0;
  if (field > 2047) return {sign | (uint64_t{0x7FFF} << 48) | 0xFFFFFFFFFFFF, true};
  const uint64_t word3 = (static_cast<uint64_t>(field) << 4) | ((value.significand >> 48) & 0xF);
  return {sign | (word3 << 48) | (value.significand & 0xFFFFFFFFFFFF), false};
}

}  // namespace rts86::reference
