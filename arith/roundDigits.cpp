#include "arith/GeneralForm.h"

namespace rts86 {

void roundDigits(DigitString& s, int k) {
  if (k + 1 >= s.count || s.digits[k + 1] < '5') return;
  int i = k;
  while (i >= 0 && s.digits[i] == '9') s.digits[i--] = '0';
  if (i >= 0) {
    ++s.digits[i];
    return;
  }
  s.digits[0] = '1';
  s.count = 1;
  ++s.exponent;
}

}  // namespace rts86
