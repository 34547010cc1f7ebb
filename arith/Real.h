#pragma once
// The REAL package of the REAL services: IEEE 754 single-precision bit patterns with
// rules of their own, which client programs see bit for bit.
//
// - No infinities and no NaNs: an exponent field of 255 is an ordinary exponent in an
//   operand (7F800000h is 2^128). A result that needs an exponent of 255 or more does
//   not fit: the operation gives RealResult::overflow() and the service raises "REAL
//   overflow".
// - Results round to nearest with ties away from zero, judged on the bits the operation
//   keeps; a result too small for a normal REAL is a subnormal encoding or a zero.
// - A zero exponent field carries no leading bit: the multiplication and division read
//   it as IEEE 754 subnormals, the addition and subtraction at half that value.
//
// The operations are pure: they know nothing of the resident image.

#include <cstdint>

namespace rts86 {

constexpr uint32_t REAL_SIGN = 0x80000000u;
constexpr int REAL_FRACTION_BITS = 23;
constexpr uint32_t REAL_FRACTION_MASK = (1u << REAL_FRACTION_BITS) - 1;
constexpr uint32_t REAL_LEADING_BIT = 1u << REAL_FRACTION_BITS;
constexpr int32_t REAL_EXPONENT_LIMIT = 255;  // a result exponent from here on does not fit

constexpr int32_t realExponentField(uint32_t bits) {
  return static_cast<int32_t>((bits >> REAL_FRACTION_BITS) & 0xFF);
}
constexpr bool realIsNegative(uint32_t bits) {
  return (bits & REAL_SIGN) != 0;
}

// A working value: (-1)^negative x mantissa x 2^(exponent - 158). The mantissa is
// normalized when its bit 31 is set; it then stands for (1 + x) x 2^(exponent - 127),
// the scale of the exponent field.
struct RealValue {
  bool negative;
  int32_t exponent;
  uint32_t mantissa;
};

// The 24-bit mantissa m and the exponent e' that the multiplication and division take
// from an operand: e' is the exponent field less 1, and a zero exponent field has no
// leading bit and the e' of the field 1, as IEEE 754 reads subnormals.
struct RealFactor {
  uint32_t mantissa;
  int32_t exponent;
};

constexpr RealFactor unpackRealFactor(uint32_t bits) {
  const int32_t field = realExponentField(bits);
  const uint32_t fraction = bits & REAL_FRACTION_MASK;
  if (field == 0) return {fraction, 0};
  return {fraction | REAL_LEADING_BIT, field - 1};
}

// A REAL result: its bit pattern, or none when it does not fit (REAL overflow). Read as
// an optional: `if (result)` and `*result`. One 64-bit word, so that it comes back in a
// register.
class RealResult {
 public:
  constexpr RealResult(uint32_t bits) : word_(bits) {}  // a result that fits
  static constexpr RealResult overflow() { return RealResult(OVERFLOW_WORD, 0); }

  constexpr explicit operator bool() const { return word_ != OVERFLOW_WORD; }
  constexpr uint32_t operator*() const { return static_cast<uint32_t>(word_); }
  friend constexpr bool operator==(RealResult, RealResult) = default;

 private:
  static constexpr uint64_t OVERFLOW_WORD = uint64_t{1} << 32;
  constexpr RealResult(uint64_t word, int) : word_(word) {}
  uint64_t word_;
};

// packReal, the round-and-pack step of the operations, is in arith/packReal.h.

// -x by inverting the sign bit; +0 and -0 both give +0, so no negation gives -0.
uint32_t realNegate(uint32_t x);

// left + right. The smaller operand is aligned by cutting off bits (ignored when the
// exponent fields lie more than 24 apart), so an effective subtraction can come out one
// unit in the last place too large in magnitude. A zero exponent field reads at half
// the subnormal value. An exact cancellation gives +0.
RealResult realAdd(uint32_t left, uint32_t right);

// realAdd(left, right with its sign bit inverted), also when right is a zero.
RealResult realSubtract(uint32_t left, uint32_t right);

// left x right, rounded on the upper 32 bits of the 48-bit mantissa product. A product
// below the normal range is cut, not rounded, to a subnormal encoding that keeps the
// sign; a zero operand gives +0.
RealResult realMultiply(uint32_t left, uint32_t right);

// left / right, correctly rounded for normal operands with a normal result. A zero
// divisor (+0 or -0) is an overflow, as is a quotient of exponent 255 or more. A zero
// dividend gives +0.
RealResult realDivide(uint32_t left, uint32_t right);

// Orders left against right by the flags of one 16-bit subtraction of their words, as
// CMP sets them (CF, PF, AF, ZF, SF, OF; the other bits are 0). Read with the unsigned
// conditions: ZF when the patterns are equal, CF when left is below right. The order is
// that of the values, except that -0 lies below +0.
uint16_t realCompare(uint32_t left, uint32_t right);

}  // namespace rts86
