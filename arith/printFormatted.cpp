#include "arith/FormattedOutput.h"
#include "arith/IntegerText.h"
#include "resident/Console.h"
#include "resident/Resident.h"

namespace rts86 {
namespace {

// The line with its NUL; it is written from the bottom of the ResidentStack, which only
// the formatted output uses.
constexpr size_t LINE_CAPACITY = 258;
constexpr uint16_t LINE_BUFFER = layout::RESIDENT_STACK;
static_assert(LINE_BUFFER + LINE_CAPACITY <= layout::RESIDENT_STACK_TOP);

// The room the longest conversion needs; a format that leaves less is cut there.
constexpr size_t CONVERSION_ROOM = GENERAL_TEXT_CAPACITY;

// The text of the conversion %d, %ld, %g or %lg; nothing for any other. The 32-bit
// decimal divides through longDivide, whose sign byte is kept as its services keep it.
size_t convert(const Resident& r, char conversion, bool isLong, uint64_t argument, char* out) {
  if (conversion == 'g') return renderGeneral(argument, out);
  if (conversion != 'd') return 0;
  if (!isLong) return renderInteger(static_cast<int16_t>(static_cast<uint16_t>(argument)), out);
  uint8_t signFlags = 0;
  const size_t n =
      renderLong(static_cast<int32_t>(static_cast<uint32_t>(argument)), out, signFlags);
  r.setData8(numeric_layout::LONG_SIGN_FLAGS, signFlags);
  return n;
}

}  // namespace

void printFormatted(const Resident& r, uint16_t formatOffset, uint64_t argumentBits) {
  char line[LINE_CAPACITY];
  size_t n = 0;
  uint16_t at = formatOffset;
  while (n + CONVERSION_ROOM < LINE_CAPACITY) {
    const auto c = static_cast<char>(r.data8(at++));
    if (c == 0) break;
    if (c != '%') {
      line[n++] = c;
      continue;
    }
    char conversion = static_cast<char>(r.data8(at++));
    const bool isLong = conversion == 'l';
    if (isLong) conversion = static_cast<char>(r.data8(at++));
    if (conversion == 0) break;
    n += convert(r, conversion, isLong, argumentBits, line + n);
  }
  line[n++] = 0;
  for (size_t i = 0; i < n; ++i) {
    r.setData8(static_cast<uint16_t>(LINE_BUFFER + i), static_cast<uint8_t>(line[i]));
  }
  writeText(r, LINE_BUFFER);
}

}  // namespace rts86
