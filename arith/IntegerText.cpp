#include "arith/IntegerText.h"

namespace rts86 {
namespace {

// Writes the magnitude's digits, most significant first.
size_t writeMagnitude(uint32_t magnitude, char* out) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t n = 0;
  while (count > 0) out[n++] = reversed[--count];
  return n;
}

size_t writeSigned(int32_t value, char* out) {
  size_t n = 0;
  if (value < 0) out[n++] = '-';
  // -2147483648 keeps its pattern under negation: the magnitude 2^31.
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  return n + writeMagnitude(magnitude, out + n);
}

}  // namespace

size_t renderInteger(int16_t value, char* out) {
  return writeSigned(value, out);
}

size_t renderLong(int32_t value, char* out) {
  return writeSigned(value, out);
}

}  // namespace rts86
