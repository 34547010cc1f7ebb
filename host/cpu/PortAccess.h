#pragma once
// A port as IN, OUT, INS and OUTS reach it: through the CPU's devices, with regs.ip
// already the instruction after, so that a device sees where the program goes on; a CPU
// without devices reads all ones and drops every write.

#include <cstdint>

#include "host/cpu/CpuCore.h"

namespace rts86::host {

template <typename T>
RTS86_ALWAYS_INLINE T portIn(CpuCore& c, uint16_t port) {
  if (c.ports == nullptr) return static_cast<T>(~T{0});
  if constexpr (sizeof(T) == 1) {
    return c.ports->in8(port);
  } else {
    return c.ports->in16(port);
  }
}

template <typename T>
RTS86_ALWAYS_INLINE void portOut(CpuCore& c, uint16_t port, T value) {
  if (c.ports == nullptr) return;
  if constexpr (sizeof(T) == 1) {
    c.ports->out8(port, value);
  } else {
    c.ports->out16(port, value);
  }
}

}  // namespace rts86::host
