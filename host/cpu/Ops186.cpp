// The 80186 additions: PUSHA/POPA, BOUND, PUSH immediate, IMUL with an immediate,
// ENTER/LEAVE. (INS/OUTS are with the string instructions, C0h/C1h with the shifts.)

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

constexpr uint8_t kBoundVector = 5;

// PUSHA pushes SP as it was before the first push; POPA skips the saved SP.
uint16_t pusha(CpuCore& c, uint16_t ip) {
  const uint16_t sp = reg16(c, REG_SP);
  for (unsigned r = REG_AX; r <= REG_DI; ++r) push16(c, r == REG_SP ? sp : reg16(c, r));
  return ip;
}
uint16_t popa(CpuCore& c, uint16_t ip) {
  for (unsigned r = REG_DI + 1; r-- > REG_AX;) {
    const uint16_t v = pop16(c);
    if (r != REG_SP) reg16(c, r) = v;
  }
  return ip;
}

// Interrupt 5 when the signed register lies outside [lower, upper] (two words in
// memory); the return address is the BOUND instruction itself.
uint16_t bound(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  if (m.isReg) return undefinedOpcode(c, ip);
  const auto v = static_cast<int16_t>(reg16(c, m.reg));
  const auto lower = static_cast<int16_t>(load16(c, m.base, m.off));
  const auto upper = static_cast<int16_t>(readRmHighWord(c, m));
  return v < lower || v > upper ? interruptAt(c, c.instrStart, kBoundVector) : ip;
}

uint16_t pushImm16(CpuCore& c, uint16_t ip) {
  push16(c, fetch16(c, ip));
  return ip;
}
uint16_t pushImm8(CpuCore& c, uint16_t ip) {
  push16(c, fetchSigned8(c, ip));
  return ip;
}

// 69h, 6Bh: reg = r/m * immediate, the low word kept; flags as for IMUL.
template <bool ByteImmediate>
uint16_t imulImmediate(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  const auto src = static_cast<int16_t>(readRm<uint16_t>(c, m));
  const auto imm = static_cast<int16_t>(ByteImmediate ? fetchSigned8(c, ip) : fetch16(c, ip));
  const int32_t p = int32_t{src} * imm;
  const auto low = static_cast<uint16_t>(p);
  reg16(c, m.reg) = low;
  const uint16_t cfOf = p != static_cast<int16_t>(low) ? (flag::CF | flag::OF) : 0;
  setArith(c, static_cast<uint16_t>(szpFlags(low) | cfOf));
  return ip;
}

// ENTER size, level: the 80186 takes the level modulo 32.
uint16_t enter(CpuCore& c, uint16_t ip) {
  const uint16_t size = fetch16(c, ip);
  const unsigned level = fetch8(c, ip) & 0x1Fu;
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
  const uint16_t sp = spOf(stackPair(c.regs));
  setStackPair(c.regs, stackPairOf(static_cast<uint16_t>(sp - size), frame));
  return ip;
}

// SP = BP, then POP BP.
uint16_t leave(CpuCore& c, uint16_t ip) {
  const uint16_t frame = bpOf(stackPair(c.regs));
  const uint16_t bp = load16(c, placeIn(c, SEG_SS, frame));
  setStackPair(c.regs, stackPairOf(static_cast<uint16_t>(frame + 2), bp));
  return ip;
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
