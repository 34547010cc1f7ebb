// Decoded handlers of control transfer: the conditional jumps, LOOP and JCXZ, near JMP,
// CALL and RET, INT and IRET. All but INT and the conditional transfers inside a block
// (side exits) end their block, going on into the next one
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

// The conditions of the conditional transfers: Jcc n; LOOPNZ, LOOPZ and LOOP (E0h + Op),
// which count CX down first; JCXZ.
template <unsigned N>
struct JumpIf {
  RTS86_ALWAYS_INLINE static bool holds(CpuCore& c) { return condition<N>(c); }
};
template <unsigned Op>
struct LoopWhile {
  RTS86_ALWAYS_INLINE static bool holds(CpuCore& c) {
    uint16_t& cx = reg16(c, REG_CX);
    cx = static_cast<uint16_t>(cx - 1);
    bool go = cx != 0;
    if constexpr (Op == 0) go = go && !(c.arith & flag::ZF);
    if constexpr (Op == 1) go = go && (c.arith & flag::ZF);
    return go;
  }
};
struct JumpIfCxZero {
  RTS86_ALWAYS_INLINE static bool holds(CpuCore& c) { return reg16(c, REG_CX) == 0; }
};

// A conditional transfer in each place it can have in its block (see TransferForms).
template <typename If>
struct Conditional {
  static uint16_t last(CpuCore& c, const Decoded& d, uint16_t ip) {
    return If::holds(c) ? transferTo(c, d, target(d, ip), 0) : transferTo(c, d, next(d, ip), 1);
  }
  static uint16_t inside(CpuCore& c, const Decoded& d, uint16_t ip) {
    if (If::holds(c)) return sideExitTo(c, d, target(d, ip));
    return proceed<false>(c, d, ip);
  }
  static uint16_t lastLoopingBack(CpuCore& c, const Decoded& d, uint16_t ip) {
    if (If::holds(c)) return loopBack(c, d, ip);
    return transferTo(c, d, next(d, ip), 1);
  }
  static uint16_t insideLoopingBack(CpuCore& c, const Decoded& d, uint16_t ip) {
    if (If::holds(c)) return loopBack(c, d, ip);
    return proceed<false>(c, d, ip);
  }
  static constexpr TransferForms kForms{&inside, &insideLoopingBack, &lastLoopingBack};
};

uint16_t jump(CpuCore& c, const Decoded& d, uint16_t ip) {
  return transferTo(c, d, target(d, ip), 0);
}
uint16_t jumpBack(CpuCore& c, const Decoded& d, uint16_t ip) {
  return loopBack(c, d, ip);
}
constexpr TransferForms kJumpForms{nullptr, nullptr, &jumpBack};
// The push may store into decoded code: the attention bits then keep transferTo out.
// Its way 1 links to the block after it, for the RET that comes back there.
uint16_t call(CpuCore& c, const Decoded& d, uint16_t ip) {
  push16(c, next(d, ip));
  c.code.pushReturnLink(linksAfter(d).to[1]);
  return transferTo(c, d, target(d, ip), 0);
}
// RET and RET n (d.imm bytes released after the return address).
uint16_t ret(CpuCore& c, const Decoded& d, uint16_t) {
  const uint16_t to = pop16(c);
  reg16(c, REG_SP) = static_cast<uint16_t>(reg16(c, REG_SP) + d.imm);
  return transferThrough(c, c.code.popReturnLink(), to, c.budget);
}

// An interrupt whose host entry returned to the next instruction (the module's
// services, the statement interrupt) goes on with the block; one that went anywhere
// else, or raised the attention bits, ends it there.
// The vector's slot is looked at here, so that a program's own handler is entered
// without a call; a vector changed since its last use goes through raiseInterrupt.
uint16_t interrupt(CpuCore& c, const Decoded& d, uint16_t ip) {
  const uint16_t back = next(d, ip);
  const uint16_t cs = c.regs.cs();
  const auto n = static_cast<uint8_t>(d.imm);
  const uint32_t raw = vectorAt(c, n);
  const VectorSlot& slot = c.vectors[n];
  c.regs.ip = back;
  if (slot.valid && slot.raw == raw) [[likely]] {
    if (slot.entry == nullptr) {
      pushFrameAndJump(c, raw);
      endBlockAfter(c, d, c.regs.ip);
      return transferTo(c, c.regs.ip);
    }
    callHostEntry(c, *slot.entry);
  } else {
    raiseInterrupt(c, n);
  }
  const uint16_t to = c.regs.ip;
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
  d.end = static_cast<uint8_t>(in.prefixBytes + bytes);
  return true;
}

template <DecodedFn Fn>
bool decodeShort(const DecodeInput& in, Decoded& d) {
  return with(in, d, Fn, 2, signedByte(in.op[1]));
}
template <typename If>
bool decodeConditional(const DecodeInput& in, Decoded& d) {
  *in.forms = &Conditional<If>::kForms;
  return decodeShort<&Conditional<If>::last>(in, d);
}
template <FamilyDecoder Decode>
bool decodeJump(const DecodeInput& in, Decoded& d) {
  *in.forms = &kJumpForms;
  return Decode(in, d);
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
  t[0x70 + N] = decodeConditional<JumpIf<N>>;
}

}  // namespace

void installDecodedControl(DecoderTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installJcc<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 16>{});
  t[0xE0] = decodeConditional<LoopWhile<0>>;
  t[0xE1] = decodeConditional<LoopWhile<1>>;
  t[0xE2] = decodeConditional<LoopWhile<2>>;
  t[0xE3] = decodeConditional<JumpIfCxZero>;
  t[0xEB] = decodeJump<decodeShort<jump>>;
  t[0xE9] = decodeJump<decodeNear<jump>>;
  t[0xE8] = decodeNear<call>;
  t[0xC3] = decodeRet;
  t[0xC2] = decodeRetRelease;
  t[0xCD] = decodeInt;
  t[0xCC] = decodeInt3;
  t[0xCF] = decodeIret;
}

}  // namespace rts86::host
