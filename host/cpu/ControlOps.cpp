// Control transfer: conditional jumps, LOOP/JCXZ, JMP and CALL (near, far, indirect),
// RET/RETF, and the INC/DEC/CALL/JMP/PUSH groups FEh and FFh.

#include <utility>

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

// Condition n of the Jcc opcodes 70h + n.
template <unsigned N>
RTS86_ALWAYS_INLINE bool condition(const CpuCore& c) {
  const uint16_t f = c.regs.flags;
  const bool sfNeOf = ((f & flag::SF) != 0) != ((f & flag::OF) != 0);
  bool r;
  switch (N >> 1) {
    case 0:
      r = f & flag::OF;
      break;
    case 1:
      r = f & flag::CF;
      break;
    case 2:
      r = f & flag::ZF;
      break;
    case 3:
      r = f & (flag::CF | flag::ZF);
      break;
    case 4:
      r = f & flag::SF;
      break;
    case 5:
      r = f & flag::PF;
      break;
    case 6:
      r = sfNeOf;
      break;
    default:
      r = sfNeOf || (f & flag::ZF);
      break;
  }
  return (N & 1) ? !r : r;
}

RTS86_ALWAYS_INLINE void jumpRelative(CpuCore& c, uint16_t displacement) {
  c.regs.ip = static_cast<uint16_t>(c.regs.ip + displacement);
}

template <unsigned N>
void jcc(CpuCore& c) {
  const uint16_t d = fetchSigned8(c);
  if (condition<N>(c)) jumpRelative(c, d);
}

// E0h LOOPNZ, E1h LOOPZ, E2h LOOP: decrement CX (flags untouched), jump while CX != 0
// and the ZF condition holds.
template <unsigned Op>
void loop(CpuCore& c) {
  const uint16_t d = fetchSigned8(c);
  uint16_t& cx = reg16(c, REG_CX);
  cx = static_cast<uint16_t>(cx - 1);
  bool go = cx != 0;
  if constexpr (Op == 0) go = go && !flagSet(c, flag::ZF);
  if constexpr (Op == 1) go = go && flagSet(c, flag::ZF);
  if (go) jumpRelative(c, d);
}

void jcxz(CpuCore& c) {
  const uint16_t d = fetchSigned8(c);
  if (reg16(c, REG_CX) == 0) jumpRelative(c, d);
}

void jmpNear(CpuCore& c) {
  const uint16_t d = fetch16(c);
  jumpRelative(c, d);
}
void jmpShort(CpuCore& c) {
  const uint16_t d = fetchSigned8(c);
  jumpRelative(c, d);
}
void jmpFar(CpuCore& c) {
  const uint16_t ip = fetch16(c);
  const uint16_t cs = fetch16(c);
  c.regs.ip = ip;
  c.regs.cs() = cs;
}
void callNear(CpuCore& c) {
  const uint16_t d = fetch16(c);
  push16(c, c.regs.ip);
  jumpRelative(c, d);
}
void callFar(CpuCore& c) {
  const uint16_t ip = fetch16(c);
  const uint16_t cs = fetch16(c);
  push16(c, c.regs.cs());
  push16(c, c.regs.ip);
  c.regs.ip = ip;
  c.regs.cs() = cs;
}

template <bool WithImmediate>
void retNear(CpuCore& c) {
  uint16_t release = 0;
  if constexpr (WithImmediate) release = fetch16(c);
  c.regs.ip = pop16(c);
  reg16(c, REG_SP) = static_cast<uint16_t>(reg16(c, REG_SP) + release);
}
template <bool WithImmediate>
void retFar(CpuCore& c) {
  uint16_t release = 0;
  if constexpr (WithImmediate) release = fetch16(c);
  c.regs.ip = pop16(c);
  c.regs.cs() = pop16(c);
  reg16(c, REG_SP) = static_cast<uint16_t>(reg16(c, REG_SP) + release);
}

// FEh: /0 INC, /1 DEC of a byte; the rest is undefined.
void groupFE(CpuCore& c) {
  const ModRm m = decodeModRm(c);
  if (m.reg > 1) return undefinedOpcode(c);
  const uint8_t v = readRm<uint8_t>(c, m);
  writeRm<uint8_t>(c, m, m.reg == 0 ? incFlags<uint8_t>(c, v) : decFlags<uint8_t>(c, v));
}

// FFh: /0 INC, /1 DEC, /2 CALL near, /3 CALL far, /4 JMP near, /5 JMP far, /6 PUSH;
// /7 and the far forms with a register operand are undefined.
void groupFF(CpuCore& c) {
  const ModRm m = decodeModRm(c);
  switch (m.reg) {
    case 0:
      writeRm<uint16_t>(c, m, incFlags<uint16_t>(c, readRm<uint16_t>(c, m)));
      return;
    case 1:
      writeRm<uint16_t>(c, m, decFlags<uint16_t>(c, readRm<uint16_t>(c, m)));
      return;
    case 2: {
      const uint16_t target = readRm<uint16_t>(c, m);
      push16(c, c.regs.ip);
      c.regs.ip = target;
      return;
    }
    case 4:
      c.regs.ip = readRm<uint16_t>(c, m);
      return;
    case 3:
    case 5: {
      if (m.isReg) return undefinedOpcode(c);
      const uint16_t ip = load16(c, m.base, m.off);
      const uint16_t cs = readRmHighWord(c, m);
      if (m.reg == 3) {
        push16(c, c.regs.cs());
        push16(c, c.regs.ip);
      }
      c.regs.ip = ip;
      c.regs.cs() = cs;
      return;
    }
    case 6: {
      uint16_t& sp = reg16(c, REG_SP);
      const bool pushesSp = m.isReg && m.rm == REG_SP;
      const uint16_t v = readRm<uint16_t>(c, m);
      sp = static_cast<uint16_t>(sp - 2);
      store16(c, segBase(c, SEG_SS), sp, pushesSp ? sp : v);  // as PUSH SP
      return;
    }
    default:
      return undefinedOpcode(c);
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
