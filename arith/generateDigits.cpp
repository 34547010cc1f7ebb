#include <algorithm>

#include "arith/Double.h"
#include "arith/GeneralForm.h"
#include "arith/NumericData.h"

namespace rts86 {
namespace {

constexpr int PRECISION = 6;

// The scaling constants as the library reads them.
constexpr DoubleValue MILLION = readDouble(numeric_data::MILLION);
constexpr DoubleValue MILLIONTH = readDouble(numeric_data::MILLIONTH);
constexpr DoubleValue TEN = readDouble(numeric_data::TEN);
constexpr DoubleValue TENTH = readDouble(numeric_data::TENTH);
constexpr DoubleValue ONE = readDouble(numeric_data::ONE);

// The integer part of a value below 10.
int integerPart(const DoubleValue& x) {
  if (x.isZero() || x.exponent < 0) return 0;
  return static_cast<int>(x.significand >> (52 - x.exponent));
}

}  // namespace

DigitString generateDigits(uint64_t bits) {
  DigitString s;
  if ((bits >> 32) == 0x7FF00000) {
    s.digits[s.count++] = '*';
    return s;
  }
  DoubleValue x = readDouble(bits);
  if (x.isZero()) {
    s.digits[s.count++] = '0';
    return s;
  }
  int exponent = 0;
  // Down to below 10, by 10^-6 and then by 0.1; each product is cut, so 1,000,000
  // lands just below 1 and gives a first digit 0.
  while (doubleCompare(x, MILLION) >= 0) {
    x = doubleMultiply(x, MILLIONTH);
    exponent += 6;
  }
  while (doubleCompare(x, TEN) >= 0) {
    x = doubleMultiply(x, TENTH);
    ++exponent;
  }
  if (exponent == 0) {
    while (doubleCompare(x, MILLIONTH) <= 0) {
      x = doubleMultiply(x, MILLION);
      exponent -= 6;
    }
    while (doubleCompare(x, ONE) < 0) {
      x = doubleMultiply(x, TEN);
      --exponent;
    }
  }
  s.exponent = exponent;

  const int last = std::min(15, PRECISION + 1 + std::max(exponent, 2));
  for (int i = 0; i <= last; ++i) {
    const int d = integerPart(x);
    s.digits[s.count++] = static_cast<char>('0' + d);
    if (d > 0) x = doubleSubtract(x, readDouble(numeric_data::DIGIT_VALUES[d - 1]));
    if (i == last || x.isZero()) break;
    x = doubleMultiply(x, TEN);
  }
  if (s.count == DigitString::CAPACITY) {
    roundDigits(s, 14);
    if (s.count > 15) s.count = 15;
  }
  return s;
}

}  // namespace rts86
