#include "host/bios/PcTimer.h"

namespace rts86::host {
namespace {

constexpr uint8_t CONTROL_LATCH = 0;
constexpr uint8_t CONTROL_READ_BACK = 3;  // the 8254's read-back command, on channel "3"
constexpr uint8_t PIC_ICW1 = 0x10;
constexpr uint8_t PIC_ICW1_SINGLE = 0x02;
constexpr uint8_t PIC_ICW1_NEEDS_ICW4 = 0x01;
constexpr uint8_t PIC_EOI = 0x20;
constexpr uint8_t PIC_SPECIFIC_EOI_IRQ0 = 0x60;

}  // namespace

PcTimer::PcTimer(PcClock& clock) : clock_(clock), nextTick_(clock.now() + FULL_DIVISOR) {
  channels_[1].reload = 18;  // as the BIOS leaves the memory refresh
}

void PcTimer::catchUp() {
  const uint64_t now = clock_.now();
  if (now < nextTick_) return;
  const uint64_t period = divisor();
  const uint64_t ticks = (now - nextTick_) / period + 1;
  pending_ += ticks;
  nextTick_ += ticks * period;
}

uint64_t PcTimer::dropPendingBeyond(uint64_t keep) {
  if (pending_ <= keep) return 0;
  const uint64_t dropped = pending_ - keep;
  pending_ = keep;
  return dropped;
}

void PcTimer::deliver() {
  if (pending_ > 0) --pending_;
  inService_ = true;
}

uint16_t PcTimer::count(const Channel& channel) {
  clock_.notePoll();
  const uint64_t elapsed = clock_.now() - channel.loadedAt;
  const uint32_t period = channel.divisor();
  // Mode 3 (square wave) counts down by two, twice a period.
  const uint64_t step = channel.mode == 3 ? 2 : 1;
  return static_cast<uint16_t>(period - (elapsed * step) % period);
}

uint8_t PcTimer::readCounter(uint8_t channel) {
  Channel& c = channels_[channel % 3];
  const uint16_t value = c.latched ? c.latch : count(c);
  bool high = c.access == 2;
  if (c.access == 3) {
    high = c.readHigh;
    c.readHigh = !c.readHigh;
  }
  if (c.latched && (c.access != 3 || !c.readHigh)) c.latched = false;
  return static_cast<uint8_t>(high ? value >> 8 : value);
}

void PcTimer::writeCounter(uint8_t channel, uint8_t value) {
  Channel& c = channels_[channel % 3];
  switch (c.access) {
    case 1:
      c.reload = value;
      break;
    case 2:
      c.reload = static_cast<uint16_t>(value << 8);
      break;
    default:
      if (!c.writeHigh) {
        c.reload = static_cast<uint16_t>((c.reload & 0xFF00) | value);
        c.writeHigh = true;
        return;  // counting starts with the high byte
      }
      c.reload = static_cast<uint16_t>((c.reload & 0x00FF) | (uint16_t{value} << 8));
      c.writeHigh = false;
      break;
  }
  reloaded(channel % 3);
}

void PcTimer::reloaded(uint8_t channel) {
  channels_[channel].loadedAt = clock_.now();
  if (channel == 0) {
    catchUp();
    nextTick_ = clock_.now() + divisor();
  }
}

void PcTimer::writeControl(uint8_t value) {
  const uint8_t channel = value >> 6;
  if (channel == CONTROL_READ_BACK) return;
  Channel& c = channels_[channel];
  const uint8_t access = (value >> 4) & 3;
  if (access == CONTROL_LATCH) {
    if (!c.latched) {
      c.latch = count(c);
      c.latched = true;
      c.readHigh = false;
    }
    return;
  }
  c.access = access;
  c.mode = (value >> 1) & 7;
  if (c.mode > 5) c.mode = static_cast<uint8_t>(c.mode - 4);  // 6 and 7 are 2 and 3
  c.writeHigh = false;
  c.readHigh = false;
  c.latched = false;
}

bool PcTimer::speakerOutput() {
  const Channel& c = channels_[2];
  const uint64_t elapsed = clock_.now() - c.loadedAt;
  return elapsed % c.divisor() < c.divisor() / 2;
}

void PcTimer::writePicCommand(uint8_t value) {
  if (value & PIC_ICW1) {
    // Initialisation: ICW2 (the vector base, which stays 8 here), ICW3 unless single,
    // ICW4 if asked for; the mask is cleared.
    initWordsLeft_ = static_cast<uint8_t>(1 + ((value & PIC_ICW1_SINGLE) ? 0 : 1) +
                                          ((value & PIC_ICW1_NEEDS_ICW4) ? 1 : 0));
    mask_ = 0;
    inService_ = false;
    return;
  }
  if (value == PIC_EOI || value == PIC_SPECIFIC_EOI_IRQ0) inService_ = false;
}

void PcTimer::writePicMask(uint8_t value) {
  if (initWordsLeft_ > 0) {
    --initWordsLeft_;
    return;
  }
  mask_ = value;
}

}  // namespace rts86::host
