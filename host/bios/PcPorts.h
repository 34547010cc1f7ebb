#pragma once
// The PC's I/O ports that text programs use: the interrupt controller (20h, 21h), the
// timer (40h-43h), the keyboard's data port (60h) and port B (61h: the speaker's bits
// kept, a beep rings the terminal's bell), the display status (3DAh, 3BAh: retrace bits
// that toggle with the clock) and the CRT controller's index and data (3D4h/3D5h,
// 3B4h/3B5h: kept, with no effect). Any other port reads FFh and drops writes, said once
// on the diagnostics stream for each port.

#include <array>
#include <cstdint>

#include "host/bios/Pc.h"

namespace rts86::host {

class Pc::Ports final : public IoPorts {
 public:
  explicit Ports(Pc& pc) : pc_(pc) {}

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;

  // The display status: bit 0 while the display is not drawing (retrace, either way),
  // bit 3 during the vertical retrace. 70 frames a second of 449 lines.
  static uint8_t displayStatus(uint64_t counts);

 private:
  void unknown(uint16_t port);

  Pc& pc_;
  uint8_t portB_ = 0;
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 32> crtc_{};
};

}  // namespace rts86::host
