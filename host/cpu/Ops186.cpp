// The 80186 additions: PUSHA/POPA, BOUND, PUSH immediate, IMUL with an immediate,
// ENTER/LEAVE. (INS/OUTS are with the string instructions, C0h/C1h with the shifts.)

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

constexpr uint8_t kBoundVector = 5;

// PUSHA pushes SP as it was before the first push; POPA skips the saved SP.
void pusha(CpuCore& c) {
  const uint16_t sp = reg16(c, REG_SP);
  for (unsigned r = REG_AX; r <= REG_DI; ++r) push16(c, r == REG_SP ? sp : reg16(c, r));
}
void popa(CpuCore& c) {
  for (unsigned r = REG_DI + 1; r-- > REG_AX;) {
    const uint16_t v = pop16(c);
    if (r != REG_SP) reg16(c, r) = v;
  }
}

// Interrupt 5 when the signed register lies outside [lower, upper] (two words in
// memory); the return address is the BOUND instruction itself.
void bound(CpuCore& c) {
  const ModRm m = decodeModRm(c);
  if (m.isReg) return undefinedOpcode(c);
  const auto v = static_cast<int16_t>(reg16(c, m.reg));
  const auto lower = static_cast<int16_t>(load16(c, m.base, m.off));
  const auto upper = static_cast<int16_t>(readRmHighWord(c, m));
  if (v < lower || v > upper) {
    c.regs.ip = c.instrStart;
    raiseInterrupt(c, kBoundVector);
  }
}

void pushImm16(CpuCore& c) {
  push16(c, fetch16(c));
}
void pushImm8(CpuCore& c) {
  push16(c, fetchSigned8(c));
}

// 69h, 6Bh: reg = r/m * immediate, the low word kept; flags as for IMUL.
template <bool ByteImmediate>
void imulImmediate(CpuCore& c) {
  const ModRm m = decodeModRm(c);
  const auto src = static_cast<int16_t>(readRm<uint16_t>(c, m));
  const auto imm = static_cast<int16_t>(ByteImmediate ? fetchSigned8(c) : fetch16(c));
  const int32_t p = int32_t{src} * imm;
  const auto low = static_cast<uint16_t>(p);
  reg16(c, m.reg) = low;
  const uint16_t cfOf = p != static_cast<int16_t>(low) ? (flag::CF | flag::OF) : 0;
  setFlags(c, flag::ARITHMETIC, static_cast<uint16_t>(szpFlags(low) | cfOf));
}

// ENTER size, level: the 80186 takes the level modulo 32.
void enter(CpuCore& c) {
  const uint16_t size = fetch16(c);
  const unsigned level = fetch8(c) & 0x1Fu;
  push16(c, reg16(c, REG_BP));
  const uint16_t frame = reg16(c, REG_SP);
  if (level > 0) {
    uint16_t& bp = reg16(c, REG_BP);
    for (unsigned i = 1; i < level; ++i) {
      bp = static_cast<uint16_t>(bp - 2);
      push16(c, load16(c, segBase(c, SEG_SS), bp));
    }
    push16(c, frame);
  }
  reg16(c, REG_BP) = frame;
  reg16(c, REG_SP) = static_cast<uint16_t>(reg16(c, REG_SP) - size);
}

void leave(CpuCore& c) {
  reg16(c, REG_SP) = reg16(c, REG_BP);
  reg16(c, REG_BP) = pop16(c);
}

}  // namespace

void install186Ops(OpcodeTable& t) {
  t[0x60] = pusha;
  t[0x61] = popa;
  t[0x62] = bound;
  t[0x68] = pushImm16;
  t[0x69] = imulImmediate<false>;
  t[0x6A] = pushImm8;
  t[0x6B] = imulImmediate<true>;
  t[0xC8] = enter;
  t[0xC9] = leave;
}

}  // namespace rts86::host
