// PUSH and POP of registers, segment registers and memory; PUSHF and POPF.

#include <utility>

#include "host/cpu/CpuCore.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

template <unsigned R>
uint16_t pushReg(CpuCore& c, uint16_t ip) {
  if constexpr (R == REG_SP) {
    // The 8086 and 80186 push SP as it is after the decrement.
    const uint32_t pair = spMovedBy<-2>(stackPair(c.regs));
    setStackPair(c.regs, pair);
    store16(c, placeIn(c, SEG_SS, spOf(pair)), spOf(pair));
  } else {
    push16(c, reg16(c, R));
  }
  return ip;
}

template <unsigned R>
uint16_t popReg(CpuCore& c, uint16_t ip) {
  popIntoRegister<R>(c);
  return ip;
}

template <unsigned S>
uint16_t pushSeg(CpuCore& c, uint16_t ip) {
  push16(c, c.regs.seg[S]);
  return ip;
}

// Loading a segment register holds off interrupts (the single step here) for one
// instruction, so that SS and SP change together.
template <unsigned S>
uint16_t popSeg(CpuCore& c, uint16_t ip) {
  setSegment(c, S, pop16(c));
  c.inhibitTrap = true;
  return ip;
}

// 8Fh: only /0 is defined.
uint16_t popRm(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.reg != 0) return undefinedOpcode(c, ip);
  writeRm<uint16_t>(c, m, pop16(c));
  return ip;
}

uint16_t pushf(CpuCore& c, uint16_t ip) {
  push16(c, materialiseFlags(c));
  return ip;
}

uint16_t popf(CpuCore& c, uint16_t ip) {
  loadFlags(c, pop16(c));
  if (flagSet(c, flag::TF)) c.attentionBits |= attention::RECHECK;  // single-stepping begins
  return ip;
}

template <unsigned R>
void installRegister(OpcodeTable& t) {
  t[0x50 + R] = pushReg<R>;
  t[0x58 + R] = popReg<R>;
}

}  // namespace

void installStackOps(OpcodeTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installRegister<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 8>{});
  t[0x06] = pushSeg<SEG_ES>;
  t[0x07] = popSeg<SEG_ES>;
  t[0x0E] = pushSeg<SEG_CS>;
  t[0x16] = pushSeg<SEG_SS>;
  t[0x17] = popSeg<SEG_SS>;
  t[0x1E] = pushSeg<SEG_DS>;
  t[0x1F] = popSeg<SEG_DS>;
  t[0x8F] = popRm;
  t[0x9C] = pushf;
  t[0x9D] = popf;
}

}  // namespace rts86::host
