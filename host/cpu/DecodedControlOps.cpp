// Decoded handlers of control transfer: the conditional jumps, LOOP and JCXZ, near JMP,
// CALL and RET, INT and IRET. All but INT end their block, going on into the next one
// themselves where they can (transferTo). A target is the next instruction's IP
// plus the displacement taken at decode time; far transfers are interpreted.

#include "host/cpu/Conditions.h"
#include "host/cpu/DecodedOperands.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace {

constexpr uint8_t kBreakpointVector = 3;

RTS86_ALWAYS_INLINE uint16_t target(const Decoded& d, uint16_t ip) {
  return static_cast<uint16_t>(next(d, ip) + d.imm);
}

template <unsigned N>
uint16_t jcc(CpuCore& c, const Decoded& d, uint16_t ip) {
  return transferTo(c, condition<N>(c) ? target(d, ip) : next(d, ip));
}

// E0h LOOPNZ, E1h LOOPZ, E2h LOOP.
template <unsigned Op>
uint16_t loop(CpuCore& c, const Decoded& d, uint16_t ip) {
  uint16_t& cx = reg16(c, REG_CX);
  cx = static_cast<uint16_t>(cx - 1);
  bool go = cx != 0;
  if constexpr (Op == 0) go = go && !(c.arith & flag::ZF);
  if constexpr (Op == 1) go = go && (c.arith & flag::ZF);
  return transferTo(c, go ? target(d, ip) : next(d, ip));
}

uint16_t jcxz(CpuCore& c, const Decoded& d, uint16_t ip) {
  return transferTo(c, reg16(c, REG_CX) == 0 ? target(d, ip) : next(d, ip));
}
uint16_t jump(CpuCore& c, const Decoded& d, uint16_t ip) {
  return transferTo(c, target(d, ip));
}
// The push may store into decoded code: the attention bits then keep transferTo out.
uint16_t call(CpuCore& c, const Decoded& d, uint16_t ip) {
  push16(c, next(d, ip));
  return transferTo(c, target(d, ip));
}
// RET and RET n (d.imm bytes released after the return address).
uint16_t ret(CpuCore& c, const Decoded& d, uint16_t) {
  const uint16_t to = pop16(c);
  reg16(c, REG_SP) = static_cast<uint16_t>(reg16(c, REG_SP) + d.imm);
  return transferTo(c, to);
}

// An interrupt whose host entry returned to the next instruction (the module's
// services, the statement interrupt) goes on with the block; one that went anywhere
// else, or raised the attention bits, ends it there.
uint16_t interrupt(CpuCore& c, const Decoded& d, uint16_t ip) {
  const uint16_t back = next(d, ip);
  const uint16_t cs = c.regs.cs();
  const uint16_t to = interruptAt(c, back, static_cast<uint8_t>(d.imm));
  if (to == back && c.regs.cs() == cs && c.attentionBits == 0) [[likely]] {
    return proceed<false>(c, d, ip);
  }
  endBlockAfter(c, d, to);
  return transferTo(c, to);
}
uint16_t iret(CpuCore& c, const Decoded&, uint16_t) {
  popInterruptFrame(c);
  return transferTo(c, c.regs.ip);
}

// ---- Decoders -----------------------------------------------------------------------

bool with(const DecodeInput& in, Decoded& d, DecodedFn fn, unsigned bytes, uint16_t imm) {
  d.fn = fn;
  d.imm = imm;
  d.length = static_cast<uint8_t>(in.prefixBytes + bytes);
  return true;
}

template <DecodedFn Fn>
bool decodeShort(const DecodeInput& in, Decoded& d) {
  return with(in, d, Fn, 2, signedByte(in.op[1]));
}
template <DecodedFn Fn>
bool decodeNear(const DecodeInput& in, Decoded& d) {
  return with(in, d, Fn, 3, word(in.op + 1));
}
bool decodeRet(const DecodeInput& in, Decoded& d) {
  return with(in, d, ret, 1, 0);
}
bool decodeRetRelease(const DecodeInput& in, Decoded& d) {
  return with(in, d, ret, 3, word(in.op + 1));
}
bool decodeInt(const DecodeInput& in, Decoded& d) {
  return with(in, d, interrupt, 2, in.op[1]);
}
bool decodeInt3(const DecodeInput& in, Decoded& d) {
  return with(in, d, interrupt, 1, kBreakpointVector);
}
bool decodeIret(const DecodeInput& in, Decoded& d) {
  return with(in, d, iret, 1, 0);
}

template <unsigned N>
void installJcc(DecoderTable& t) {
  t[0x70 + N] = decodeShort<jcc<N>>;
}

}  // namespace

void installDecodedControl(DecoderTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installJcc<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 16>{});
  t[0xE0] = decodeShort<loop<0>>;
  t[0xE1] = decodeShort<loop<1>>;
  t[0xE2] = decodeShort<loop<2>>;
  t[0xE3] = decodeShort<jcxz>;
  t[0xEB] = decodeShort<jump>;
  t[0xE9] = decodeNear<jump>;
  t[0xE8] = decodeNear<call>;
  t[0xC3] = decodeRet;
  t[0xC2] = decodeRetRelease;
  t[0xCD] = decodeInt;
  t[0xCC] = decodeInt3;
  t[0xCF] = decodeIret;
}

}  // namespace rts86::host
