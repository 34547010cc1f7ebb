#include "arith/NumericImage.h"

#include <string_view>

#include "arith/NumericData.h"
#include "arith/NumericLayout.h"

namespace rts86 {
namespace {

// Lays the text with its NUL.
void layText(AddressSpace& memory, uint16_t segment, uint16_t offset, std::string_view text) {
  for (size_t i = 0; i <= text.size(); ++i) {
    const uint8_t byte = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    memory.write8(segment, static_cast<uint16_t>(offset + i), byte);
  }
}

void layDouble(AddressSpace& memory, uint16_t segment, uint16_t offset, uint64_t bits) {
  for (uint16_t word = 0; word < 4; ++word) {
    memory.write16(segment, static_cast<uint16_t>(offset + 2 * word),
                   static_cast<uint16_t>(bits >> (16 * word)));
  }
}

}  // namespace

void layNumericImage(AddressSpace& memory, uint16_t dataSegment) {
  layText(memory, dataSegment, numeric_layout::FORMAT_REAL, "  = %g ");
  layText(memory, dataSegment, numeric_layout::FORMAT_DOUBLE, "  = %lg");
  layText(memory, dataSegment, numeric_layout::FORMAT_LONG, "  = %ld");
  layText(memory, dataSegment, numeric_layout::FORMAT_INTEGER, "  = %d ");

  using namespace numeric_data;
  layText(memory, dataSegment, ERRNO_TEXT, ERRNO_BYTES);
  layText(memory, dataSegment, OVERFLOW_TEXT, OVERFLOW_BYTES);
  layDouble(memory, dataSegment, MILLION_SLOT, MILLION);
  layDouble(memory, dataSegment, MILLIONTH_SLOT, MILLIONTH);
  layDouble(memory, dataSegment, TEN_SLOT, TEN);
  layDouble(memory, dataSegment, TENTH_SLOT, TENTH);
  for (uint16_t d = 0; d < 9; ++d) {
    layDouble(memory, dataSegment, static_cast<uint16_t>(DIGIT_VALUE_SLOTS + 8 * d),
              DIGIT_VALUES[d]);
  }
}

}  // namespace rts86
