#include <bit>

#include "arith/Real.h"
#include "machine/Registers.h"

namespace rts86 {

namespace {

// The flags of the 16-bit subtraction a - b, as CMP leaves them.
uint16_t subtractionFlags(uint16_t a, uint16_t b) {
  const auto difference = static_cast<uint16_t>(a - b);
  uint16_t flags = 0;
  if (a < b) flags |= flag::CF;
  if (std::popcount(static_cast<unsigned>(difference & 0xFF)) % 2 == 0) flags |= flag::PF;
  if ((a ^ b ^ difference) & 0x10) flags |= flag::AF;
  if (difference == 0) flags |= flag::ZF;
  if (difference & 0x8000) flags |= flag::SF;
  if ((a ^ b) & (a ^ difference) & 0x8000) flags |= flag::OF;
  return flags;
}

}  // namespace

// Word by word: the high words decide unless they are equal. Between two negative
// operands, and between operands of different signs, the order of the words is turned.
uint16_t realCompare(uint32_t left, uint32_t right) {
  const auto leftHigh = static_cast<uint16_t>(left >> 16);
  const auto leftLow = static_cast<uint16_t>(left);
  const auto rightHigh = static_cast<uint16_t>(right >> 16);
  const auto rightLow = static_cast<uint16_t>(right);
  if (realIsNegative(left) != realIsNegative(right)) {
    return subtractionFlags(rightHigh, leftHigh);
  }
  if (!realIsNegative(left)) {
    return leftHigh != rightHigh ? subtractionFlags(leftHigh, rightHigh)
                                 : subtractionFlags(leftLow, rightLow);
  }
  return leftHigh != rightHigh ? subtractionFlags(rightHigh, leftHigh)
                               : subtractionFlags(rightLow, leftLow);
}

}  // namespace rts86
