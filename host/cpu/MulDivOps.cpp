// The F6h/F7h group: TEST with an immediate, NOT, NEG, MUL, IMUL, DIV, IDIV.
//
// MUL and IMUL: Multiply.h. DIV and IDIV leave every flag as it was (all undefined).
//
// The divide error (interrupt 0) comes when the divisor is 0 or the quotient does not
// fit; as on the 8086, IDIV's quotient must lie in -127..127 (-32767..32767), and the
// return address is that of the next instruction (the 80286 and later push the address
// of the faulting division instead). The destination registers are left unchanged.

#include <cstdint>

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"
#include "host/cpu/Multiply.h"

namespace rts86::host {
namespace {

constexpr uint8_t kDivideErrorVector = 0;

// The divisions return false for the divide error.
template <typename T>
bool div(CpuCore& c, T src) {
  const uint32_t dividend = wideAccumulator<T>(c);
  if (src == 0 || dividend / src > static_cast<T>(~T{0})) return false;
  setWideAccumulator<T>(c, dividend / src, dividend % src);
  return true;
}

template <typename T>
bool idiv(CpuCore& c, T src) {
  constexpr int64_t kMaxQuotient = (int64_t{1} << (kBits<T> - 1)) - 1;
  const int64_t divisor = static_cast<SignedOf<T>>(src);
  const uint32_t raw = wideAccumulator<T>(c);
  const int64_t dividend =
      sizeof(T) == 1 ? int64_t{static_cast<int16_t>(raw)} : int64_t{static_cast<int32_t>(raw)};
  if (divisor == 0) return false;
  const int64_t q = dividend / divisor;
  if (q > kMaxQuotient || q < -kMaxQuotient) return false;
  setWideAccumulator<T>(c, static_cast<uint32_t>(q), static_cast<uint32_t>(dividend % divisor));
  return true;
}

template <typename T>
uint16_t unaryGroup(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  switch (m.reg) {
    case 0:
    case 1: {  // TEST (/1 is the 8086's alias)
      const T v = readRm<T>(c, m);
      logicFlags<T>(c, static_cast<T>(v & fetch<T>(c, ip)));
      return ip;
    }
    case 2:
      writeRm<T>(c, m, static_cast<T>(~readRm<T>(c, m)));
      return ip;
    case 3:
      writeRm<T>(c, m, subFlags<T>(c, 0, readRm<T>(c, m), 0));
      return ip;
    case 4:
      multiply<T, false>(c, readRm<T>(c, m));
      return ip;
    case 5:
      multiply<T, true>(c, readRm<T>(c, m));
      return ip;
    case 6:
      return div<T>(c, readRm<T>(c, m)) ? ip : interruptAt(c, ip, kDivideErrorVector);
    default:
      return idiv<T>(c, readRm<T>(c, m)) ? ip : interruptAt(c, ip, kDivideErrorVector);
  }
}

}  // namespace

void installMulDivOps(OpcodeTable& t) {
  t[0xF6] = unaryGroup<uint8_t>;
  t[0xF7] = unaryGroup<uint16_t>;
}

}  // namespace rts86::host
