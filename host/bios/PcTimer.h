#pragma once
// The timer chip (8253/8254) and, of the interrupt controller (8259), what the timer's
// interrupt needs: the mask, the in-service bit and the end-of-interrupt command.
// Channel 0 ticks at the chip's input over its divisor (65536 after reset: 18.2065 Hz)
// and raises interrupt 8; programming it changes the rate. Channels 1 and 2 count as
// well, for programs that read them; channel 2 drives the speaker.

#include <array>
#include <cstdint>

#include "host/bios/PcClock.h"

namespace rts86::host {

class PcTimer {
 public:
  static constexpr uint32_t FULL_DIVISOR = 65536;
  static constexpr uint8_t TIMER_IRQ_BIT = 0x01;

  explicit PcTimer(PcClock& clock);

  // --- Channel 0's ticks ------------------------------------------------------
  // Counts ticks that came by now and were not delivered yet.
  void catchUp();
  uint64_t pendingTicks() const { return pending_; }
  // Drops all but `keep` pending ticks; returns how many it dropped.
  uint64_t dropPendingBeyond(uint64_t keep);
  // Whether interrupt 8 may be raised now (a tick is pending, the PIC lets it through).
  bool canInterrupt() const { return pending_ > 0 && interruptEnabled(); }
  // The PIC can pass a timer interrupt: not masked, none in service.
  bool interruptEnabled() const { return (mask_ & TIMER_IRQ_BIT) == 0 && !inService_; }
  // One pending tick becomes interrupt 8, now in service until its end of interrupt.
  void deliver();
  // When the next tick comes, in clock counts.
  uint64_t nextTickAt() const { return nextTick_; }
  uint32_t divisor() const { return channels_[0].divisor(); }

  // --- Ports 40h-43h ------------------------------------------------------------
  uint8_t readCounter(uint8_t channel);
  void writeCounter(uint8_t channel, uint8_t value);
  void writeControl(uint8_t value);
  // Channel 2's output, for port 61h.
  bool speakerOutput();

  // --- Ports 20h and 21h ----------------------------------------------------------
  uint8_t readPicCommand() const { return inService_ ? TIMER_IRQ_BIT : 0; }
  void writePicCommand(uint8_t value);
  uint8_t readPicMask() const { return mask_; }
  void writePicMask(uint8_t value);
  // The default handler's end of interrupt.
  void endOfInterrupt() { inService_ = false; }

 private:
  struct Channel {
    uint16_t reload = 0;  // 0 stands for 65536
    uint8_t access = 3;   // 1 low byte, 2 high byte, 3 low then high
    uint8_t mode = 3;
    bool writeHigh = false;
    bool readHigh = false;
    bool latched = false;
    uint16_t latch = 0;
    uint64_t loadedAt = 0;
    uint32_t divisor() const { return reload == 0 ? FULL_DIVISOR : reload; }
  };
  uint16_t count(const Channel& channel);
  void reloaded(uint8_t channel);

  PcClock& clock_;
  std::array<Channel, 3> channels_{};
  uint64_t nextTick_;
  uint64_t pending_ = 0;
  uint8_t mask_ = 0;
  bool inService_ = false;
  uint8_t initWordsLeft_ = 0;  // after ICW1: the ICWs still to come through port 21h
};

}  // namespace rts86::host
