#include "arith/IntegerText.h"

#include "arith/Long.h"

namespace rts86 {

size_t renderInteger(int16_t value, char* out) {
  size_t n = 0;
  if (value < 0) out[n++] = '-';
  auto magnitude = static_cast<uint16_t>(value < 0 ? -value : value);
  char reversed[5];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude = static_cast<uint16_t>(magnitude / 10);
  } while (magnitude != 0);
  while (count > 0) out[n++] = reversed[--count];
  return n;
}

size_t renderLong(int32_t value, char* out, uint8_t& signFlags) {
  size_t n = 0;
  if (value < 0) out[n++] = '-';
  // Dividing the signed value keeps -2147483648 in range: each remainder carries the
  // dividend's sign, and its magnitude is the digit.
  char reversed[10];
  int count = 0;
  int32_t rest = value;
  do {
    const LongQuotient step = longDivide(rest, 10);
    reversed[count++] = static_cast<char>('0' + longMagnitude(step.remainder));
    rest = step.quotient;
    signFlags = step.signFlags;
  } while (rest != 0);
  while (count > 0) out[n++] = reversed[--count];
  return n;
}

}  // namespace rts86
