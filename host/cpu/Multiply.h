#pragma once
// MUL and IMUL of the accumulator (F6h/F7h /4 /5), shared by the interpreter and the
// decoded handlers. The byte forms multiply AL into AX, the word forms AX into DX:AX.
//
// Flags. CF and OF are set when the upper half of the product is significant (for IMUL:
// not the sign extension of the lower half); SF, ZF, PF and AF are undefined on the
// 8086: this processor sets SF, ZF and PF from the lower half and clears AF.

#include <cstdint>
#include <type_traits>

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"

namespace rts86::host {

template <typename T>
using SignedOf = std::conditional_t<sizeof(T) == 1, int8_t, int16_t>;

// The double-width accumulator: AX for bytes, DX:AX for words.
template <typename T>
RTS86_ALWAYS_INLINE uint32_t wideAccumulator(CpuCore& c) {
  if constexpr (sizeof(T) == 1) {
    return reg16(c, REG_AX);
  } else {
    return (uint32_t{reg16(c, REG_DX)} << 16) | reg16(c, REG_AX);
  }
}
template <typename T>
RTS86_ALWAYS_INLINE void setWideAccumulator(CpuCore& c, uint32_t low, uint32_t high) {
  if constexpr (sizeof(T) == 1) {
    reg16(c, REG_AX) = static_cast<uint16_t>((low & 0xFF) | ((high & 0xFF) << 8));
  } else {
    reg16(c, REG_AX) = static_cast<uint16_t>(low);
    reg16(c, REG_DX) = static_cast<uint16_t>(high);
  }
}

// The accumulator times `src` (IMUL when Signed), with the flags Out.
template <typename T, bool Signed, Computed Out = Computed::All>
RTS86_ALWAYS_INLINE void multiply(CpuCore& c, T src) {
  uint32_t product;
  bool upperSignificant;
  if constexpr (Signed) {
    const int32_t p =
        int32_t{static_cast<SignedOf<T>>(reg<T>(c, REG_AX))} * static_cast<SignedOf<T>>(src);
    product = static_cast<uint32_t>(p);
    upperSignificant = p != static_cast<SignedOf<T>>(p);
  } else {
    product = uint32_t{reg<T>(c, REG_AX)} * src;
    upperSignificant = (product >> kBits<T>) != 0;
  }
  setWideAccumulator<T>(c, product, product >> kBits<T>);
  const uint16_t cfOf = upperSignificant ? (flag::CF | flag::OF) : 0;
  if constexpr (Out == Computed::All) {
    setArith(c, static_cast<uint16_t>(szpFlags(static_cast<T>(product)) | cfOf));
  }
  if constexpr (Out == Computed::Carry) setArith(c, cfOf);
}

}  // namespace rts86::host
