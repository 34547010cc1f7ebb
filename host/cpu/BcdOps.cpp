// Decimal adjustments: DAA, DAS (packed), AAA, AAS, AAM, AAD (unpacked).
//
// Undefined flags, as this processor sets them: DAA and DAS clear OF; AAA and AAS clear
// OF and set SF, ZF, PF from the final AL; AAM and AAD clear OF, AF and CF. AAA and AAS
// adjust AL and AH separately, as the 8086 does (the 80286 and later add 106h to AX, so
// a carry out of AL reaches AH there). AAM with a zero base raises the divide error, its
// return address the next instruction, as the division's, with the flags of a zero
// result (ZF and PF set, the others clear) and AX unchanged.
//
// DAA and DAS correct the high digit when CF was set, or when the old AL is above 9Fh
// with AF set or above 99h with AF clear: the 8086 tests the old AL against the limit
// that its low-digit correction could carry past. Only inputs that valid packed BCD
// cannot produce tell the two limits apart.

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace {

constexpr uint8_t kDivideErrorVector = 0;

RTS86_ALWAYS_INLINE uint8_t& al(CpuCore& c) {
  return reg8(c, 0);
}
RTS86_ALWAYS_INLINE uint8_t& ah(CpuCore& c) {
  return reg8(c, 4);
}

RTS86_ALWAYS_INLINE bool lowNibbleNeedsAdjust(const CpuCore& c, uint8_t v) {
  return (v & 0x0F) > 9 || flagSet(c, flag::AF);
}

RTS86_ALWAYS_INLINE bool highDigitNeedsAdjust(const CpuCore& c, uint8_t old) {
  const uint8_t limit = flagSet(c, flag::AF) ? 0x9F : 0x99;
  return old > limit || flagSet(c, flag::CF);
}

uint16_t daa(CpuCore& c, uint16_t ip) {
  const uint8_t old = al(c);
  const bool high = highDigitNeedsAdjust(c, old);
  uint16_t f = 0;
  if (lowNibbleNeedsAdjust(c, old)) {
    al(c) = static_cast<uint8_t>(old + 6);
    f |= flag::AF;
  }
  if (high) {
    al(c) = static_cast<uint8_t>(al(c) + 0x60);
    f |= flag::CF;
  }
  setArith(c, static_cast<uint16_t>(f | szpFlags(al(c))));
  return ip;
}

// The borrow out of the low digit's correction does not reach CF.
uint16_t das(CpuCore& c, uint16_t ip) {
  const uint8_t old = al(c);
  const bool high = highDigitNeedsAdjust(c, old);
  uint16_t f = 0;
  if (lowNibbleNeedsAdjust(c, old)) {
    al(c) = static_cast<uint8_t>(old - 6);
    f |= flag::AF;
  }
  if (high) {
    al(c) = static_cast<uint8_t>(al(c) - 0x60);
    f |= flag::CF;
  }
  setArith(c, static_cast<uint16_t>(f | szpFlags(al(c))));
  return ip;
}

template <bool Subtract>
uint16_t asciiAdjust(CpuCore& c, uint16_t ip) {
  uint16_t f = 0;
  if (lowNibbleNeedsAdjust(c, al(c))) {
    al(c) = static_cast<uint8_t>(Subtract ? al(c) - 6 : al(c) + 6);
    ah(c) = static_cast<uint8_t>(Subtract ? ah(c) - 1 : ah(c) + 1);
    f = flag::AF | flag::CF;
  }
  al(c) &= 0x0F;
  setArith(c, static_cast<uint16_t>(f | szpFlags(al(c))));
  return ip;
}

uint16_t aam(CpuCore& c, uint16_t ip) {
  const uint8_t base = fetch8(c, ip);
  if (base == 0) {
    setArith(c, szpFlags(uint8_t{0}));
    return interruptAt(c, ip, kDivideErrorVector);
  }
  const uint8_t v = al(c);
  ah(c) = static_cast<uint8_t>(v / base);
  al(c) = static_cast<uint8_t>(v % base);
  setArith(c, szpFlags(al(c)));
  return ip;
}

uint16_t aad(CpuCore& c, uint16_t ip) {
  const uint8_t base = fetch8(c, ip);
  al(c) = static_cast<uint8_t>(al(c) + unsigned{ah(c)} * base);
  ah(c) = 0;
  setArith(c, szpFlags(al(c)));
  return ip;
}

}  // namespace

void installBcdOps(OpcodeTable& t) {
  t[0x27] = daa;
  t[0x2F] = das;
  t[0x37] = asciiAdjust<false>;
  t[0x3F] = asciiAdjust<true>;
  t[0xD4] = aam;
  t[0xD5] = aad;
}

}  // namespace rts86::host
