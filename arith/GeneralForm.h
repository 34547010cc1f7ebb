#pragma once
// The working values of the general form of REAL and DOUBLE values: the digit string
// and its decimal exponent, made by a scaling with inexact powers of ten in the
// library's truncating arithmetic, and rounded half up on one digit.

#include <cstdint>

namespace rts86 {

// Up to 16 characters '0' to '9', or the single character '*'. Digit i stands for the
// power of ten 10^(exponent - i).
struct DigitString {
  static constexpr int CAPACITY = 16;
  char digits[CAPACITY];
  int count = 0;
  int exponent = 0;  // X
};

// The digits of the value of a DOUBLE pattern whose sign bit is clear (precision 6):
// "*" for a pattern whose upper 32 bits are 0x7FF00000, "0" for zero; otherwise at most
// 15 digits, the 16th, when the loop makes one, rounded into the 15th.
DigitString generateDigits(uint64_t bits);

// Half up on the one digit after position k: when that digit exists and is 5 or more,
// digit k goes up by one with its carry; a carry past digit 0 makes the string "1" and
// raises the exponent. The digits after k stay as they were.
void roundDigits(DigitString& s, int k);

}  // namespace rts86
