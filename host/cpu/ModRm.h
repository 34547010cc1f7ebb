#pragma once
// ModR/M decoding: the register field and the register-or-memory operand.
//
// The effective address is a 16-bit offset (wrapping inside the segment); its default
// segment is SS when BP is the base, DS otherwise, either replaced by a segment prefix.

#include <cstdint>

#include "host/cpu/CpuCore.h"

namespace rts86::host {

struct ModRm {
  uint8_t reg;    // bits 3-5: a register, or the operation of a group
  uint8_t rm;     // bits 0-2
  bool isReg;     // mod == 3: the operand is register rm
  uint16_t off;   // memory operand: offset
  uint32_t base;  // memory operand: linear base of its segment
};

// Fetches the ModR/M byte and its displacement, advancing ip.
RTS86_ALWAYS_INLINE ModRm decodeModRm(const CpuCore& c, uint16_t& ip) {
  const uint8_t b = fetch8(c, ip);
  ModRm m;
  m.reg = static_cast<uint8_t>((b >> 3) & 7u);
  m.rm = static_cast<uint8_t>(b & 7u);
  m.isReg = b >= 0xC0;
  m.off = 0;
  m.base = 0;
  if (m.isReg) return m;
  const unsigned mod = b >> 6;
  const auto& w = c.regs.word;
  unsigned seg = c.dataSeg;
  uint16_t ea;
  switch (m.rm) {
    case 0:
      ea = static_cast<uint16_t>(w[REG_BX] + w[REG_SI]);
      break;
    case 1:
      ea = static_cast<uint16_t>(w[REG_BX] + w[REG_DI]);
      break;
    case 2:
      ea = static_cast<uint16_t>(w[REG_BP] + w[REG_SI]);
      seg = c.stackSeg;
      break;
    case 3:
      ea = static_cast<uint16_t>(w[REG_BP] + w[REG_DI]);
      seg = c.stackSeg;
      break;
    case 4:
      ea = w[REG_SI];
      break;
    case 5:
      ea = w[REG_DI];
      break;
    case 6:
      if (mod == 0) {
        ea = fetch16(c, ip);
      } else {
        ea = w[REG_BP];
        seg = c.stackSeg;
      }
      break;
    default:
      ea = w[REG_BX];
      break;
  }
  if (mod == 1) {
    ea = static_cast<uint16_t>(ea + fetchSigned8(c, ip));
  } else if (mod == 2) {
    ea = static_cast<uint16_t>(ea + fetch16(c, ip));
  }
  m.off = ea;
  m.base = segBase(c, seg);
  return m;
}

template <typename T>
RTS86_ALWAYS_INLINE T readRm(CpuCore& c, const ModRm& m) {
  return m.isReg ? reg<T>(c, m.rm) : load<T>(c, m.base, m.off);
}
template <typename T>
RTS86_ALWAYS_INLINE void writeRm(CpuCore& c, const ModRm& m, T v) {
  if (m.isReg) {
    reg<T>(c, m.rm) = v;
  } else {
    store<T>(c, m.base, m.off, v);
  }
}
// The word after the memory operand (the segment of a far pointer), same segment.
RTS86_ALWAYS_INLINE uint16_t readRmHighWord(const CpuCore& c, const ModRm& m) {
  return load16(c, m.base, static_cast<uint16_t>(m.off + 2));
}

}  // namespace rts86::host
