// Flag instructions, WAIT, ESC, IN/OUT and SALC.
//
// There is no coprocessor and there are no devices: WAIT returns at once, ESC decodes its
// operand and does nothing, every port reads FFh and writes to ports are dropped.

#include "host/cpu/CpuCore.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

template <uint16_t Bit, bool On>
void setFlag(CpuCore& c) {
  c.regs.flags = static_cast<uint16_t>(On ? (c.regs.flags | Bit) : (c.regs.flags & ~Bit));
}
void cmc(CpuCore& c) {
  c.regs.flags ^= flag::CF;
}

void wait(CpuCore&) {}
void esc(CpuCore& c) {
  static_cast<void>(decodeModRm(c));
}

template <typename T>
void inFromPort(CpuCore& c) {
  reg<T>(c, REG_AX) = static_cast<T>(~T{0});
}
template <typename T>
void inImmediate(CpuCore& c) {
  static_cast<void>(fetch8(c));
  inFromPort<T>(c);
}
void outImmediate(CpuCore& c) {
  static_cast<void>(fetch8(c));
}
void outDx(CpuCore&) {}

// D6h: AL = FFh if CF, else 00h; no flags change.
void salc(CpuCore& c) {
  reg8(c, 0) = flagSet(c, flag::CF) ? 0xFF : 0x00;
}

}  // namespace

void installMiscOps(OpcodeTable& t) {
  t[0xF5] = cmc;
  t[0xF8] = setFlag<flag::CF, false>;
  t[0xF9] = setFlag<flag::CF, true>;
  t[0xFA] = setFlag<flag::IF, false>;
  t[0xFB] = setFlag<flag::IF, true>;
  t[0xFC] = setFlag<flag::DF, false>;
  t[0xFD] = setFlag<flag::DF, true>;
  t[0x9B] = wait;
  for (unsigned op = 0xD8; op <= 0xDF; ++op) t[op] = esc;
  t[0xE4] = inImmediate<uint8_t>;
  t[0xE5] = inImmediate<uint16_t>;
  t[0xE6] = outImmediate;
  t[0xE7] = outImmediate;
  t[0xEC] = inFromPort<uint8_t>;
  t[0xED] = inFromPort<uint16_t>;
  t[0xEE] = outDx;
  t[0xEF] = outDx;
  t[0xD6] = salc;
}

}  // namespace rts86::host
