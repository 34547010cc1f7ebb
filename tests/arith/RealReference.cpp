#include "tests/arith/RealReference.h"

#include <cstddef>
#include <deque>

#include "machine/Registers.h"

namespace rts86::reference {

namespace {

constexpr uint32_t BIT31 = 0x80000000u;

uint32_t sign(uint32_t bits) {
  return bits & BIT31;
}
int32_t field(uint32_t bits) {
  return static_cast<int32_t>((bits >> 23) & 0xFF);
}
uint32_t fraction(uint32_t bits) {
  return bits & 0x7FFFFF;
}

// packReal step 1: add 80h in 33 bits; a sum that reaches 2^32 is halved.
void round(uint32_t& m, int32_t& e) {
  const uint64_t sum = uint64_t{m} + 0x80;
  if (sum >= (uint64_t{1} << 32)) {
    m = static_cast<uint32_t>(sum >> 1);
    ++e;
  } else {
    m = static_cast<uint32_t>(sum);
  }
}

// packReal steps 2 to 4.
RealResult packRounded(uint32_t s, int32_t e, uint32_t m) {
  if (e >= 255) return RealResult::overflow();
  if (e >= 1) return s | static_cast<uint32_t>(e) << 23 | ((m >> 8) & 0x7FFFFF);
  return s | (m >> 9);
}

RealResult packReal(uint32_t s, int32_t e, uint32_t m) {
  round(m, e);
  return packRounded(s, e, m);
}

// Step 2 of realMultiply: m and e'.
void unpackFactor(uint32_t bits, uint32_t& m, int32_t& e) {
  if (field(bits) != 0) {
    m = fraction(bits) + (1u << 23);
    e = field(bits) - 1;
  } else {
    m = fraction(bits);
    e = 0;
  }
}

uint16_t cmpFlags(uint16_t a, uint16_t b) {
  // The subtraction in a wider type: the borrow is bit 16, the overflow a signed
  // difference outside 16 bits.
  const uint32_t wide = uint32_t{a} - uint32_t{b};
  const auto result = static_cast<uint16_t>(wide);
  const int32_t signedDifference = int32_t{static_cast<int16_t>(a)} - static_cast<int16_t>(b);
  uint16_t flags = 0;
  if (wide & 0x10000) flags |= flag::CF;
  int ones = 0;
  for (int i = 0; i < 8; ++i) ones += (result >> i) & 1;
  if (ones % 2 == 0) flags |= flag::PF;
  if ((a & 0xF) < (b & 0xF)) flags |= flag::AF;
  if (result == 0) flags |= flag::ZF;
  if (result & 0x8000) flags |= flag::SF;
  if (signedDifference < -32768 || signedDifference > 32767) flags |= flag::OF;
  return flags;
}

}  // namespace

RealResult realAdd(uint32_t left, uint32_t right) {
  // Step 1.
  const uint32_t rotatedLeft = left << 1 | left >> 31;
  const uint32_t rotatedRight = right << 1 | right >> 31;
  const uint32_t big = rotatedLeft > rotatedRight ? left : right;
  const uint32_t small = rotatedLeft > rotatedRight ? right : left;
  // Step 2.
  const uint32_t s = sign(big);
  const bool effectiveSubtraction = sign(big) != sign(small);
  // Step 3.
  const int32_t bigE = field(big);
  const int32_t smallE = field(small);
  const uint32_t bigM = fraction(big) << 8 | (bigE != 0 ? BIT31 : 0);
  uint32_t smallM = fraction(small) << 8 | (smallE != 0 ? BIT31 : 0);
  // Step 4.
  const int32_t d = bigE - smallE;
  uint32_t m = 0;
  int32_t e = 0;
  if (d > 24) {
    m = bigM;
    e = bigE;
  } else {
    // Step 5.
    for (int32_t i = 0; i < d; ++i) smallM >>= 1;
    // Step 6.
    e = bigE;
    if (!effectiveSubtraction) {
      const uint64_t sum = uint64_t{bigM} + smallM;
      if (sum >= (uint64_t{1} << 32)) {
        m = static_cast<uint32_t>(sum >> 1);
        e = e + 1;
      } else {
        m = static_cast<uint32_t>(sum);
      }
    } else {
      m = bigM - smallM;
      if (m == 0) return 0;
      while (e != 0 && (m & BIT31) == 0) {
        m = 2 * m;
        e = e - 1;
      }
    }
  }
  // Step 7.
  round(m, e);
  m &= ~0xFFu;
  // Step 8.
  if (m == 0) return 0;
  // Step 9.
  return packRounded(s, e, m);
}

RealResult realSubtract(uint32_t left, uint32_t right) {
  return realAdd(left, right ^ BIT31);
}

RealResult realMultiply(uint32_t left, uint32_t right) {
  const uint32_t s = sign(left) ^ sign(right);
  uint32_t mL = 0, mR = 0;
  int32_t eL = 0, eR = 0;
  unpackFactor(left, mL, eL);
  unpackFactor(right, mR, eR);
  int32_t e = eL + eR - 124;
  if (e <= -24) return 0;
  // Step 4 from four 16-by-16 partial products; the upper words have at most 8 bits.
  const uint64_t lowL = mL & 0xFFFF, highL = mL >> 16;
  const uint64_t lowR = mR & 0xFFFF, highR = mR >> 16;
  uint64_t p = lowL * lowR;
  p += (highL * lowR) << 16;
  p += (lowL * highR) << 16;
  p += (highL * highR) << 32;
  // Step 5.
  if ((p >> 16) == 0) return 0;
  // Step 6.
  if (e < 0) {
    uint32_t m = static_cast<uint32_t>(p >> 16);
    for (int32_t i = 0; i < -e; ++i) m >>= 1;
    return s | (m >> 9);
  }
  // Step 7.
  while (e != 0 && (p & (uint64_t{1} << 47)) == 0) {
    p = 2 * p;
    e = e - 1;
  }
  // Steps 8 and 9.
  return packReal(s, e, static_cast<uint32_t>(p >> 16));
}

RealResult realDivide(uint32_t left, uint32_t right) {
  // Step 1.
  const uint32_t s = sign(left) ^ sign(right);
  uint32_t mL = 0, mR = 0;
  int32_t eL = 0, eR = 0;
  unpackFactor(left, mL, eL);
  unpackFactor(right, mR, eR);
  // Steps 2 to 4.
  int32_t e = eL - eR + 127;
  if (e < -24) return 0;
  if (mR == 0) return RealResult::overflow();
  if (mL == 0) return 0;
  // Step 5.
  uint32_t d = mR << 7;
  uint32_t n = mL << 7;
  // Step 6.
  e = e + 25;
  while ((d & (1u << 30)) == 0) {
    d = 2 * d;
    e = e + 1;
  }
  // Step 7: the digits, the latest last.
  std::deque<int> digits;
  for (;;) {
    int digit = 0;
    if (n >= d) {
      n = n - d;
      digit = 1;
    }
    digits.push_back(digit);
    n = 2 * n;
    e = e - 1;
    if (e == 0) break;
    if (digits.size() >= 25 && digits[digits.size() - 25] == 1) break;
  }
  // Step 8: the last 25 digits, the latest lowest, times 2^7.
  uint32_t m = 0;
  const size_t first = digits.size() > 25 ? digits.size() - 25 : 0;
  for (size_t i = first; i < digits.size(); ++i) m = m * 2 + static_cast<uint32_t>(digits[i]);
  m = m * 128;
  // Steps 9 and 10.
  if (m == 0) return 0;
  return packReal(s, e, m);
}

uint16_t realCompare(uint32_t left, uint32_t right) {
  const auto l1 = static_cast<uint16_t>(left >> 16), l0 = static_cast<uint16_t>(left);
  const auto r1 = static_cast<uint16_t>(right >> 16), r0 = static_cast<uint16_t>(right);
  const bool leftNegative = (l1 & 0x8000) != 0;
  const bool rightNegative = (r1 & 0x8000) != 0;
  if (leftNegative != rightNegative) return cmpFlags(r1, l1);
  if (!leftNegative) {
    if (l1 != r1) return cmpFlags(l1, r1);
    return cmpFlags(l0, r0);
  }
  if (r1 != l1) return cmpFlags(r1, l1);
  return cmpFlags(r0, l0);
}

}  // namespace rts86::reference
