#pragma once
// The I/O port space as the CPU's IN and OUT instructions see it. The PC's devices
// implement it; a CPU without one reads FFh from every port and drops every write, as a
// bus with nothing on it does.

#include <cstdint>

namespace rts86::host {

class IoPorts {
 public:
  virtual ~IoPorts() = default;

  virtual uint8_t in8(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;

  // A word access is two byte accesses, the low byte at `port`, the high one at port + 1,
  // as the 8-bit bus of the PC performs it.
  virtual uint16_t in16(uint16_t port) {
    const uint8_t low = in8(port);
    return static_cast<uint16_t>(low | (uint16_t{in8(static_cast<uint16_t>(port + 1))} << 8));
  }
  virtual void out16(uint16_t port, uint16_t value) {
    out8(port, static_cast<uint8_t>(value));
    out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }
};

}  // namespace rts86::host
