// Flag instructions, WAIT, ESC, IN/OUT and SALC.
//
// There is no coprocessor: WAIT returns at once, ESC decodes its operand and does nothing.
// IN and OUT reach the devices given to the CPU; without them every port reads FFh and
// writes are dropped.

#include "host/cpu/CpuCore.h"
#include "host/cpu/ModRm.h"
#include "host/cpu/PortAccess.h"

namespace rts86::host {
namespace {

template <uint16_t Bit, bool On>
uint16_t setFlag(CpuCore& c, uint16_t ip) {
  uint16_t& f = (Bit & flag::ARITHMETIC) ? c.arith : c.regs.flags;
  f = static_cast<uint16_t>(On ? (f | Bit) : (f & ~Bit));
  return ip;
}
uint16_t cmc(CpuCore& c, uint16_t ip) {
  c.arith ^= flag::CF;
  return ip;
}

uint16_t wait(CpuCore&, uint16_t ip) {
  return ip;
}
uint16_t esc(CpuCore& c, uint16_t ip) {
  static_cast<void>(decodeModRm(c, ip));
  return ip;
}

template <typename T>
void readPort(CpuCore& c, uint16_t ip, uint16_t port) {
  c.regs.ip = ip;
  reg<T>(c, REG_AX) = portIn<T>(c, port);
}
template <typename T>
void writePort(CpuCore& c, uint16_t ip, uint16_t port) {
  c.regs.ip = ip;
  portOut<T>(c, port, reg<T>(c, REG_AX));
}

template <typename T>
uint16_t inDx(CpuCore& c, uint16_t ip) {
  readPort<T>(c, ip, reg16(c, REG_DX));
  return ip;
}
template <typename T>
uint16_t inImmediate(CpuCore& c, uint16_t ip) {
  const uint8_t port = fetch8(c, ip);
  readPort<T>(c, ip, port);
  return ip;
}
template <typename T>
uint16_t outImmediate(CpuCore& c, uint16_t ip) {
  const uint8_t port = fetch8(c, ip);
  writePort<T>(c, ip, port);
  return ip;
}
template <typename T>
uint16_t outDx(CpuCore& c, uint16_t ip) {
  writePort<T>(c, ip, reg16(c, REG_DX));
  return ip;
}

// D6h: AL = FFh if CF, else 00h; no flags change.
uint16_t salc(CpuCore& c, uint16_t ip) {
  reg8(c, 0) = flagSet(c, flag::CF) ? 0xFF : 0x00;
  return ip;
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
  t[0xE6] = outImmediate<uint8_t>;
  t[0xE7] = outImmediate<uint16_t>;
  t[0xEC] = inDx<uint8_t>;
  t[0xED] = inDx<uint16_t>;
  t[0xEE] = outDx<uint8_t>;
  t[0xEF] = outDx<uint16_t>;
  t[0xD6] = salc;
}

}  // namespace rts86::host
