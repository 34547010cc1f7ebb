// Data movement: MOV in all its forms, XCHG, LEA, LDS/LES, XLAT, LAHF/SAHF, CBW/CWD.

#include <utility>

#include "host/cpu/CpuCore.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

template <typename T>
uint16_t movRmReg(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  writeRm<T>(c, m, reg<T>(c, m.reg));
  return ip;
}

template <typename T>
uint16_t movRegRm(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  reg<T>(c, m.reg) = readRm<T>(c, m);
  return ip;
}

// C6h, C7h: only /0 is defined.
template <typename T>
uint16_t movRmImm(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.reg != 0) return undefinedOpcode(c, ip);
  writeRm<T>(c, m, fetch<T>(c, ip));
  return ip;
}

template <unsigned R>
uint16_t movReg8Imm(CpuCore& c, uint16_t ip) {
  reg8(c, R) = fetch8(c, ip);
  return ip;
}
template <unsigned R>
uint16_t movReg16Imm(CpuCore& c, uint16_t ip) {
  reg16(c, R) = fetch16(c, ip);
  return ip;
}

// A0h-A3h: the accumulator and a direct address in the data segment.
template <typename T>
uint16_t movAccMem(CpuCore& c, uint16_t ip) {
  const uint16_t off = fetch16(c, ip);
  reg<T>(c, REG_AX) = load<T>(c, segBase(c, c.dataSeg), off);
  return ip;
}
template <typename T>
uint16_t movMemAcc(CpuCore& c, uint16_t ip) {
  const uint16_t off = fetch16(c, ip);
  store<T>(c, segBase(c, c.dataSeg), off, reg<T>(c, REG_AX));
  return ip;
}

// 8Ch, 8Eh: the segment registers ES CS SS DS are 0-3 of the reg field. The 8086's
// aliases 4-7 are undefined on the 80186, and so is loading CS this way.
uint16_t movRmSeg(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.reg > 3) return undefinedOpcode(c, ip);
  writeRm<uint16_t>(c, m, c.regs.seg[m.reg]);
  return ip;
}
uint16_t movSegRm(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.reg > 3 || m.reg == SEG_CS) return undefinedOpcode(c, ip);
  setSegment(c, m.reg, readRm<uint16_t>(c, m));
  c.inhibitTrap = true;  // no interrupt between loading SS and loading SP
  return ip;
}

// LEA, LDS and LES with a register operand are undefined (interrupt 6).
uint16_t lea(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.isReg) return undefinedOpcode(c, ip);
  reg16(c, m.reg) = m.off;
  return ip;
}
template <unsigned Seg>
uint16_t loadFarPointer(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.isReg) return undefinedOpcode(c, ip);
  const uint16_t off = load16(c, m.base, m.off);
  setSegment(c, Seg, readRmHighWord(c, m));
  reg16(c, m.reg) = off;
  return ip;
}

template <typename T>
uint16_t xchgRmReg(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  const T v = readRm<T>(c, m);
  writeRm<T>(c, m, reg<T>(c, m.reg));
  reg<T>(c, m.reg) = v;
  return ip;
}

template <unsigned R>
uint16_t xchgAx(CpuCore& c, uint16_t ip) {
  std::swap(reg16(c, REG_AX), reg16(c, R));
  return ip;
}

uint16_t nop(CpuCore&, uint16_t ip) {
  return ip;
}

uint16_t cbw(CpuCore& c, uint16_t ip) {
  reg16(c, REG_AX) = static_cast<uint16_t>(static_cast<int8_t>(reg8(c, 0)));
  return ip;
}
uint16_t cwd(CpuCore& c, uint16_t ip) {
  reg16(c, REG_DX) = (reg16(c, REG_AX) & 0x8000) ? 0xFFFF : 0x0000;
  return ip;
}

constexpr uint16_t kAhFlags = flag::SF | flag::ZF | flag::AF | flag::PF | flag::CF;
uint16_t sahf(CpuCore& c, uint16_t ip) {
  c.arith = static_cast<uint16_t>((c.arith & ~kAhFlags) | (reg8(c, 4) & kAhFlags));
  return ip;
}
uint16_t lahf(CpuCore& c, uint16_t ip) {
  reg8(c, 4) = static_cast<uint8_t>((c.arith & kAhFlags) | 0x02);
  return ip;
}

uint16_t xlat(CpuCore& c, uint16_t ip) {
  const uint16_t off = static_cast<uint16_t>(reg16(c, REG_BX) + reg8(c, 0));
  reg8(c, 0) = load8(c, segBase(c, c.dataSeg), off);
  return ip;
}

template <unsigned R>
void installRegisterRow(OpcodeTable& t) {
  t[0xB0 + R] = movReg8Imm<R>;
  t[0xB8 + R] = movReg16Imm<R>;
  if constexpr (R != 0) t[0x90 + R] = xchgAx<R>;
}

}  // namespace

void installMoveOps(OpcodeTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installRegisterRow<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 8>{});
  t[0x86] = xchgRmReg<uint8_t>;
  t[0x87] = xchgRmReg<uint16_t>;
  t[0x88] = movRmReg<uint8_t>;
  t[0x89] = movRmReg<uint16_t>;
  t[0x8A] = movRegRm<uint8_t>;
  t[0x8B] = movRegRm<uint16_t>;
  t[0x8C] = movRmSeg;
  t[0x8D] = lea;
  t[0x8E] = movSegRm;
  t[0x90] = nop;
  t[0x98] = cbw;
  t[0x99] = cwd;
  t[0x9E] = sahf;
  t[0x9F] = lahf;
  t[0xA0] = movAccMem<uint8_t>;
  t[0xA1] = movAccMem<uint16_t>;
  t[0xA2] = movMemAcc<uint8_t>;
  t[0xA3] = movMemAcc<uint16_t>;
  t[0xC4] = loadFarPointer<SEG_ES>;
  t[0xC5] = loadFarPointer<SEG_DS>;
  t[0xC6] = movRmImm<uint8_t>;
  t[0xC7] = movRmImm<uint16_t>;
  t[0xD7] = xlat;
}

}  // namespace rts86::host
