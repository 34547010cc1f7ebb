#pragma once
// The conditions of the Jcc opcodes, on the arithmetic flags.

#include "host/cpu/CpuCore.h"

namespace rts86::host {

// Condition n of the Jcc opcodes 70h + n, on the arithmetic flags f.
template <unsigned N>
RTS86_ALWAYS_INLINE bool conditionOn(uint16_t f) {
  const bool sfNeOf = ((f & flag::SF) != 0) != ((f & flag::OF) != 0);
  bool r;
  switch (N >> 1) {
    case 0:
      r = f & flag::OF;
      break;
    case 1:
      r = f & flag::CF;
      break;
    case 2:
      r = f & flag::ZF;
      break;
    case 3:
      r = f & (flag::CF | flag::ZF);
      break;
    case 4:
      r = f & flag::SF;
      break;
    case 5:
      r = f & flag::PF;
      break;
    case 6:
      r = sfNeOf;
      break;
    default:
      r = sfNeOf || (f & flag::ZF);
      break;
  }
  return (N & 1) ? !r : r;
}
template <unsigned N>
RTS86_ALWAYS_INLINE bool condition(const CpuCore& c) {
  return conditionOn<N>(c.arith);
}

}  // namespace rts86::host
