// The comparison of two fixed-length strings, the shorter extended with blanks.
#include <algorithm>
#include <utility>

#include "resident/Resident.h"
#include "strings/ByteRuns.h"
#include "strings/StringServices.h"
#include "strings/SubtractionFlags.h"

namespace rts86 {
namespace {

struct StringOperand {
  uint16_t segment;
  uint16_t offset;
  uint16_t length;

  // The byte at `index` of the operand extended with blanks.
  uint8_t byteAt(const AddressSpace& memory, uint32_t index) const {
    if (index >= length) return BLANK;
    return memory.read8(segment, static_cast<uint16_t>(offset + index));
  }
};

// The first pair of bytes in which a and b differ, a's byte first; two equal bytes when
// none differ.
std::pair<uint8_t, uint8_t> decidingBytes(const AddressSpace& memory, const StringOperand& a,
                                          const StringOperand& b) {
  const uint32_t longer = std::max(a.length, b.length);
  for (uint32_t i = 0; i < longer; ++i) {
    const uint8_t fromA = a.byteAt(memory, i);
    const uint8_t fromB = b.byteAt(memory, i);
    if (fromA != fromB) return {fromA, fromB};
  }
  return {0, 0};
}

}  // namespace

Leave svcStrCompare(const Resident& r, CallerContext& ctx) {
  Registers& regs = ctx.regs;
  regs.ds() = r.clientDs();
  regs.si() = regs.ax();
  const StringOperand first{regs.ds(), regs.si(), regs.cx()};
  const StringOperand second{regs.es(), regs.di(), regs.dx()};
  const auto [a, b] = decidingBytes(ctx.memory, first, second);
  regs.flags = static_cast<uint16_t>((regs.flags & ~flag::ARITHMETIC) | byteSubtractionFlags(a, b));
  return r.returnKeepingDs(ctx);
}

}  // namespace rts86
