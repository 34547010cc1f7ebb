#include "arith/NumericData.h"
#include "arith/NumericReport.h"
#include "resident/Console.h"
#include "resident/Resident.h"

namespace rts86 {

void reportNumericError(const Resident& r, uint16_t code) {
  r.setData16(layout::NUMERIC_ERROR_CODE, code);
  writeText(r, numeric_data::ERRNO_TEXT);
  // The code in decimal, most significant digit first, one character at a time.
  char digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + code % 10);
    code = static_cast<uint16_t>(code / 10);
  } while (code != 0);
  while (count > 0) writeChar(r, static_cast<uint8_t>(digits[--count]));
  writeText(r, numeric_data::OVERFLOW_TEXT);
}

}  // namespace rts86
