#pragma once
// The numeric library: a software DOUBLE arithmetic on IEEE 754 bit patterns with rules
// of its own, which client programs see bit for bit.
//
// - Every operand is read by readDouble (or doubleFromReal): a zero exponent field is
//   +0.0 whatever the sign and fraction say; an all-ones exponent field is an ordinary
//   exponent (0x7FF0000000000000 is 2^1024). There are no infinities and no NaNs.
// - The four operations truncate their results towards zero; nothing is rounded except
//   the narrowing to REAL (to nearest, ties away from zero).
// - A result too large for its format is the caller's to report (reportNumericError);
//   the packing gives the saturated pattern. A result too small is +0.0, silently.
//
// The operations are pure: they know nothing of the resident image.

#include <compare>
#include <cstdint>

namespace rts86 {

// A value of the library: (-1)^negative x significand x 2^(exponent - 52), with
// 2^52 <= significand < 2^53 and the exponent unbounded while an operation runs.
// Zero is significand 0, and it is always +0.0: negative false, exponent 0.
struct DoubleValue {
  bool negative = false;
  int32_t exponent = 0;
  uint64_t significand = 0;

  constexpr bool isZero() const { return significand == 0; }
  friend constexpr bool operator==(const DoubleValue&, const DoubleValue&) = default;
};

constexpr DoubleValue DOUBLE_ZERO{};
constexpr uint64_t DOUBLE_HIDDEN_BIT = uint64_t{1} << 52;

// A packed result and whether the value was too large for its format; when it was,
// `bits` is already the saturated pattern of the value's sign and the caller owes the
// overflow report.
template <typename Bits>
struct Packed {
  Bits bits;
  bool overflow;
};

// The value of a DOUBLE bit pattern by the reading rule.
constexpr DoubleValue readDouble(uint64_t bits) {
  const auto field = static_cast<int32_t>((bits >> 52) & 0x7FF);
  // A zero exponent field is +0.0, subnormals and -0.0 included.
  if (field == 0) return DOUBLE_ZERO;
  return DoubleValue{(bits >> 63) != 0, field - 1023,
                     (bits & (DOUBLE_HIDDEN_BIT - 1)) | DOUBLE_HIDDEN_BIT};
}

// The DOUBLE pattern of a value. Zero, and a biased exponent of 0 or less, give +0.0
// (four zero words); a biased exponent above 2047 is an overflow, saturated to
// sign | 0x7FFFFFFFFFFFFFFF. Values from readDouble and doubleFromReal never overflow.
constexpr Packed<uint64_t> packDouble(const DoubleValue& value) {
  if (value.isZero()) return {0, false};
  const int64_t field = int64_t{value.exponent} + 1023;
  if (field <= 0) return {0, false};
  const uint64_t sign = value.negative ? uint64_t{1} << 63 : 0;
  // The all-ones field is an ordinary exponent: only past it is the value too large.
  if (field > 2047) return {sign | 0x7FFFFFFFFFFFFFFF, true};
  return {sign | (static_cast<uint64_t>(field) << 52) | (value.significand - DOUBLE_HIDDEN_BIT),
          false};
}

// The value of a REAL bit pattern, exactly; a zero exponent field gives +0.0 and the
// all-ones field the exponent 128 (0x7F800000 is 2^128).
DoubleValue doubleFromReal(uint32_t bits);

// The value of a LONG, exactly (the magnitude of -2147483648 is 2^31).
DoubleValue doubleFromLong(int32_t n);

// The REAL nearest to the value, ties away from zero. A magnitude of 2^126 or more
// (before rounding) is an overflow, saturated to sign | 0x7FFFFFFF; a result whose
// biased exponent is 0 or less after rounding is +0.0.
Packed<uint32_t> realFromDouble(const DoubleValue& value);

// The LONG of the value truncated towards zero, modulo 2^32: magnitudes from 2^31 to
// below 2^32 come back with the other sign. A magnitude of 2^32 or more is an overflow,
// saturated to 0x7FFFFFFF (positive) or 0x80000000 (negative).
Packed<uint32_t> longFromDouble(const DoubleValue& value);

// -x; zero stays +0.0.
DoubleValue doubleNegate(const DoubleValue& x);

// left + right: the operand with the smaller exponent is cut to the larger one's
// alignment (dropped entirely when the exponents lie 52 or more apart), the sum is cut
// to 53 bits. An exact cancellation gives +0.0.
DoubleValue doubleAdd(const DoubleValue& left, const DoubleValue& right);

// left - right, that is doubleAdd(left, doubleNegate(right)).
DoubleValue doubleSubtract(const DoubleValue& left, const DoubleValue& right);

// left x right from ten of the sixteen 16-bit digit products: never above the exact
// product truncated to 53 bits and at most 7 units of its last place below it.
// Commutative; a zero operand gives +0.0.
DoubleValue doubleMultiply(const DoubleValue& left, const DoubleValue& right);

// dividend / divisor, the divisor not zero: the exact quotient truncated to 53 bits when
// the dividend's significand is at least the divisor's, otherwise with a last bit of 0.
DoubleValue doubleDivide(const DoubleValue& dividend, const DoubleValue& divisor);

// The exact order of the two values (all zeros are +0.0 and equal).
std::strong_ordering doubleCompare(const DoubleValue& left, const DoubleValue& right);

}  // namespace rts86
