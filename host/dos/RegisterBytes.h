#pragma once
// The byte halves of the registers and the carry convention of DOS calls.

#include <cstdint>

#include "host/dos/DosError.h"
#include "machine/Registers.h"

namespace rts86::host {

constexpr uint8_t lowByte(uint16_t w) {
  return static_cast<uint8_t>(w);
}
constexpr uint8_t highByte(uint16_t w) {
  return static_cast<uint8_t>(w >> 8);
}
constexpr uint16_t makeWord(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((uint16_t{high} << 8) | low);
}

inline void setLow(uint16_t& w, uint8_t value) {
  w = makeWord(highByte(w), value);
}
inline void setHigh(uint16_t& w, uint8_t value) {
  w = makeWord(value, lowByte(w));
}

inline uint8_t al(const Registers& r) {
  return lowByte(r.ax());
}
inline uint8_t ah(const Registers& r) {
  return highByte(r.ax());
}
inline uint8_t dl(const Registers& r) {
  return lowByte(r.dx());
}
inline void setAl(Registers& r, uint8_t value) {
  setLow(r.ax(), value);
}
inline uint8_t bl(const Registers& r) {
  return lowByte(r.bx());
}
inline uint8_t bh(const Registers& r) {
  return highByte(r.bx());
}
inline uint8_t cl(const Registers& r) {
  return lowByte(r.cx());
}
inline uint8_t ch(const Registers& r) {
  return highByte(r.cx());
}
inline uint8_t dh(const Registers& r) {
  return highByte(r.dx());
}
inline void setAh(Registers& r, uint8_t value) {
  setHigh(r.ax(), value);
}

// A DOS call that succeeded clears CF; one that failed sets it with the error in AX.
inline void succeed(Registers& r) {
  r.set(flag::CF, false);
}
inline void fail(Registers& r, DosError error) {
  r.ax() = static_cast<uint16_t>(error);
  r.set(flag::CF, true);
}

}  // namespace rts86::host
