// Control transfer: conditional jumps, LOOP/JCXZ, JMP and CALL (near, far, indirect),
// RET/RETF, and the INC/DEC/CALL/JMP/PUSH groups FEh and FFh.

#include <utility>

#include "host/cpu/Conditions.h"
#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

// Adds modulo 65536, so a sign-extended displacement can jump backwards and the target stays
// inside the segment: 0102h + FFFEh = 0100h.
RTS86_ALWAYS_INLINE uint16_t relative(uint16_t ip, uint16_t displacement) {
  return static_cast<uint16_t>(ip + displacement);
}

template <unsigned N>
uint16_t jcc(CpuCore& c, uint16_t ip) {
  // Fetched whether or not the jump is taken, since fetching moves ip past the displacement and
  // both outcomes count from there.
  const uint16_t d = fetchSigned8(c, ip);
  return condition<N>(c) ? relative(ip, d) : ip;
}

// E0h LOOPNZ, E1h LOOPZ, E2h LOOP: decrement CX (flags untouched), jump while CX != 0
// and the ZF condition holds.
template <unsigned Op>
uint16_t loop(CpuCore& c, uint16_t ip) {
  const uint16_t d = fetchSigned8(c, ip);
  uint16_t& cx = reg16(c, REG_CX);
  // For LOOP, CX = 0 on entry wraps to FFFFh and jumps on, giving 65536 passes in all.
  cx = static_cast<uint16_t>(cx - 1);
  bool go = cx != 0;
  if constexpr (Op == 0) go = go && !flagSet(c, flag::ZF);
  if constexpr (Op == 1) go = go && flagSet(c, flag::ZF);
  return go ? relative(ip, d) : ip;
}

uint16_t jcxz(CpuCore& c, uint16_t ip) {
  const uint16_t d = fetchSigned8(c, ip);
  return reg16(c, REG_CX) == 0 ? relative(ip, d) : ip;
}

uint16_t jmpNear(CpuCore& c, uint16_t ip) {
  const uint16_t d = fetch16(c, ip);
  return relative(ip, d);
}
uint16_t jmpShort(CpuCore& c, uint16_t ip) {
  const uint16_t d = fetchSigned8(c, ip);
  return relative(ip, d);
}
uint16_t jmpFar(CpuCore& c, uint16_t ip) {
  const uint16_t target = fetch16(c, ip);
  // Both words are fetched through the current CS base, so the segment may change only after the
  // second fetch.
  setSegment(c, SEG_CS, fetch16(c, ip));
  return target;
}
uint16_t callNear(CpuCore& c, uint16_t ip) {
  const uint16_t d = fetch16(c, ip);
  push16(c, ip);
  return relative(ip, d);
}
uint16_t callFar(CpuCore& c, uint16_t ip) {
  const uint16_t target = fetch16(c, ip);
  const uint16_t cs = fetch16(c, ip);
  // CS goes on the stack first and ends above IP, the order retFar() pops them in. The old CS must
  // be pushed before setSegment() replaces it.
  push16(c, c.regs.cs());
  push16(c, ip);
  setSegment(c, SEG_CS, cs);
  return target;
}

template <bool WithImmediate>
uint16_t retNear(CpuCore& c, uint16_t ip) {
  uint16_t release = 0;
  if constexpr (WithImmediate) release = fetch16(c, ip);
  const uint16_t target = pop16(c);
  // The release comes on top of the popped word: RET 4 with SP at 0FF0h leaves SP at 0FF6h.
  moveSp(c, release);
  return target;
}
template <bool WithImmediate>
uint16_t retFar(CpuCore& c, uint16_t ip) {
  uint16_t release = 0;
  if constexpr (WithImmediate) release = fetch16(c, ip);
  const uint16_t target = pop16(c);
  setSegment(c, SEG_CS, pop16(c));
  moveSp(c, release);
  return target;
}

// FEh: /0 INC, /1 DEC of a byte; the rest is undefined.
uint16_t groupFE(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.reg > 1) return undefinedOpcode(c, ip);
  const uint8_t v = readRm<uint8_t>(c, m);
  writeRm<uint8_t>(c, m, m.reg == 0 ? incFlags<uint8_t>(c, v) : decFlags<uint8_t>(c, v));
  return ip;
}

// FFh: /0 INC, /1 DEC, /2 CALL near, /3 CALL far, /4 JMP near, /5 JMP far, /6 PUSH;
// /7 and the far forms with a register operand are undefined.
uint16_t groupFF(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  switch (m.reg) {
    case 0:
      writeRm<uint16_t>(c, m, incFlags<uint16_t>(c, readRm<uint16_t>(c, m)));
      return ip;
    case 1:
      writeRm<uint16_t>(c, m, decFlags<uint16_t>(c, readRm<uint16_t>(c, m)));
      return ip;
    case 2: {
      // Read before the push, which changes SP and a stack word that the operand may name: CALL SP
      // goes to the value SP had before.
      const uint16_t target = readRm<uint16_t>(c, m);
      push16(c, ip);
      return target;
    }
    case 4:
      return readRm<uint16_t>(c, m);
    case 3:
    case 5: {
      if (m.isReg) return undefinedOpcode(c, ip);
      // Offset and segment are both read before anything is pushed, as the pushes could overwrite
      // the pointer when it lies just below SP.
      const uint16_t target = load16(c, m.base, m.off);
      const uint16_t cs = readRmHighWord(c, m);
      if (m.reg == 3) {
        push16(c, c.regs.cs());
        push16(c, ip);
      }
      setSegment(c, SEG_CS, cs);
      return target;
    }
    case 6: {
      uint16_t& sp = reg16(c, REG_SP);
      // PUSH SP stores the value already lowered: SP = 0100h stores 00FEh at SS:00FEh. sp is a
      // reference, so the store below sees the new value, while v holds the operand from before.
      const bool pushesSp = m.isReg && m.rm == REG_SP;
      const uint16_t v = readRm<uint16_t>(c, m);
      sp = static_cast<uint16_t>(sp - 2);
      store16(c, segBase(c, SEG_SS), sp, pushesSp ? sp : v);  // as PUSH SP
      return ip;
    }
    default:
      return undefinedOpcode(c, ip);
  }
}

template <unsigned N>
void installJcc(OpcodeTable& t) {
  t[0x70 + N] = jcc<N>;
}

}  // namespace

void installControlOps(OpcodeTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installJcc<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 16>{});
  t[0xE0] = loop<0>;
  t[0xE1] = loop<1>;
  t[0xE2] = loop<2>;
  t[0xE3] = jcxz;
  t[0xE8] = callNear;
  t[0xE9] = jmpNear;
  t[0xEA] = jmpFar;
  t[0xEB] = jmpShort;
  t[0x9A] = callFar;
  t[0xC2] = retNear<true>;
  t[0xC3] = retNear<false>;
  t[0xCA] = retFar<true>;
  t[0xCB] = retFar<false>;
  t[0xFE] = groupFE;
  t[0xFF] = groupFF;
}

}  // namespace rts86::host
