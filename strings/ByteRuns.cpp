#include "strings/ByteRuns.h"

namespace rts86 {

void copyBytes(AddressSpace& memory, uint16_t fromSegment, uint16_t& fromOffset, uint16_t toSegment,
               uint16_t& toOffset, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    memory.write8(toSegment, toOffset, memory.read8(fromSegment, fromOffset));
    ++fromOffset;
    ++toOffset;
  }
}

void fillBlanks(AddressSpace& memory, uint16_t segment, uint16_t& offset, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    memory.write8(segment, offset, BLANK);
    ++offset;
  }
}

}  // namespace rts86
