#include "strings/SubtractionFlags.h"

#include <bit>

#include "machine/Registers.h"

namespace rts86 {

uint16_t byteSubtractionFlags(uint8_t a, uint8_t b) {
  const auto difference = static_cast<uint8_t>(a - b);
  uint16_t flags = 0;
  if (a < b) flags |= flag::CF;
  // PF counts the set bits of the result's low byte: set when that count is even.
  if (std::popcount(difference) % 2 == 0) flags |= flag::PF;
  // AF: the borrow out of bit 3 shows in bit 4 of a ^ b ^ difference.
  if (((a ^ b ^ difference) & 0x10) != 0) flags |= flag::AF;
  if (difference == 0) flags |= flag::ZF;
  if ((difference & 0x80) != 0) flags |= flag::SF;
  // OF: the operands' signs differ and the result's sign differs from a's.
  if (((a ^ b) & (a ^ difference) & 0x80) != 0) flags |= flag::OF;
  return flags;
}

}  // namespace rts86
