#include "arith/FormattedOutput.h"
#include "arith/GeneralForm.h"

namespace rts86 {
namespace {

constexpr int PRECISION = 6;

// 0 <= X <= 11: the integer digits and, unless the digits show an integer, exactly six
// decimals. A carry out of the rounding writes one more integer digit.
size_t writeFixed(DigitString s, char* out) {
  while (s.count > 1 && s.digits[s.count - 1] == '0') --s.count;
  const int decimals = s.count <= s.exponent + 1 ? 0 : PRECISION;
  roundDigits(s, s.exponent + decimals);
  size_t n = 0;
  for (int position = s.exponent; position >= -decimals; --position) {
    if (position == -1) out[n++] = '.';
    const int i = s.exponent - position;
    out[n++] = i < s.count ? s.digits[i] : '0';
  }
  return n;
}

// d.ddddddE followed by X: a minus sign only when negative, no leading zeros.
size_t writeExponent(DigitString s, char* out) {
  roundDigits(s, PRECISION);
  size_t n = 0;
  out[n++] = s.digits[0];
  out[n++] = '.';
  for (int i = 1; i <= PRECISION; ++i) out[n++] = i < s.count ? s.digits[i] : '0';
  out[n++] = 'E';
  int exponent = s.exponent;
  if (exponent < 0) {
    out[n++] = '-';
    exponent = -exponent;
  }
  char reversed[8];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  } while (exponent != 0);
  while (count > 0) out[n++] = reversed[--count];
  return n;
}

}  // namespace

size_t renderGeneral(uint64_t bits, char* out) {
  size_t n = 0;
  constexpr uint64_t SIGN = uint64_t{1} << 63;
  if (bits & SIGN) {
    out[n++] = '-';
    bits &= ~SIGN;
  }
  const DigitString s = generateDigits(bits);
  // The form is chosen before the rounding: a carry that raises X to 0 stays exponential.
  const bool fixed = s.exponent >= 0 && s.exponent <= 11;
  return n + (fixed ? writeFixed(s, out + n) : writeExponent(s, out + n));
}

}  // namespace rts86
