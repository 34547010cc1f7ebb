// Decoded handlers of control transfer: the conditional jumps, LOOP and JCXZ, near JMP,
// CALL and RET, INT and IRET. All but INT and the conditional transfers inside a block
// (side exits) end their block, going on into the next one
// themselves where they can (transferTo). A target is the next instruction's IP
// plus the displacement taken at decode time; far transfers are interpreted.

#include <cstring>

#include "host/cpu/Conditions.h"
#include "host/cpu/DecodedOperands.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace {

constexpr uint8_t kBreakpointVector = 3;

RTS86_ALWAYS_INLINE uint16_t target(const Decoded& d, uint32_t ip) {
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
  static uint16_t last(CpuCore& c, const Decoded& d, uint32_t ip) {
    return If::holds(c) ? transferTo<false>(c, d, target(d, ip), 0)
                        : transferTo<false>(c, d, next(d, ip), 1);
  }
  static uint16_t inside(CpuCore& c, const Decoded& d, uint32_t ip) {
    if (If::holds(c)) return sideExitTo(c, d, target(d, ip));
    return proceed<false>(c, d, ip);
  }
  static uint16_t lastLoopingBack(CpuCore& c, const Decoded& d, uint32_t ip) {
    if (If::holds(c)) return loopBack(c, d, ip);
    return transferTo<false>(c, d, next(d, ip), 1);
  }
  static uint16_t insideLoopingBack(CpuCore& c, const Decoded& d, uint32_t ip) {
    if (If::holds(c)) return loopBack(c, d, ip);
    return proceed<false>(c, d, ip);
  }
  static constexpr TransferForms kForms{&inside, &insideLoopingBack, &lastLoopingBack};
};

uint16_t jump(CpuCore& c, const Decoded& d, uint32_t ip) {
  return transferTo<false>(c, d, target(d, ip), 0);
}
uint16_t jumpBack(CpuCore& c, const Decoded& d, uint32_t ip) {
  return loopBack(c, d, ip);
}
constexpr TransferForms kJumpForms{nullptr, nullptr, &jumpBack};
// CALL to `to`, its return address pushed at `top`: its way 1 links to the block after
// it, for the RET that comes back there. `Looks`: the push may have reached decoded code.
template <bool Looks>
RTS86_ALWAYS_INLINE uint16_t callPushed(CpuCore& c, const Decoded& d, uint16_t to, uint16_t top) {
  BlockLinks& links = linksAfter(d);
  c.code.keepReturnLink(top, links.to[1]);
  return transferThrough<Looks>(c, links.to[0], to, c.budget);
}
// A push that wraps inside SS or at 1 MiB, or that may store into decoded code (the
// attention bits then keep the transfer out). `Back`: the CALL goes to its own block's
// start, `ip` (its displacement is no longer in d.imm).
template <bool Back>
__attribute__((noinline)) uint16_t callPushingSlowly(CpuCore& c, const Decoded& d, uint32_t ip) {
  push16(c, next(d, ip));
  return callPushed<true>(c, d, Back ? static_cast<uint16_t>(ip) : target(d, ip), reg16(c, REG_SP));
}
// The return link kept, the CALL's own transfer: through way 0, or back to its block's start.
template <bool Looks, bool Back>
RTS86_ALWAYS_INLINE uint16_t callPushedTo(CpuCore& c, const Decoded& d, uint32_t ip, uint16_t to,
                                          uint16_t top) {
  if constexpr (Back) {
    c.code.keepReturnLink(top, linksAfter(d).to[1]);
    return loopBack(c, d, ip);
  } else {
    return callPushed<Looks>(c, d, to, top);
  }
}
template <bool Back>
uint16_t call(CpuCore& c, const Decoded& d, uint32_t ip) {
  // SP as it will be, with BP: its low half the return address's offset.
  const uint32_t pair = spMovedBy<-2>(stackPair(c.regs));
  const uint16_t top = spOf(pair);
  if (!inOnePiece(c, SEG_SS, top, 2)) [[unlikely]] {
    return callPushingSlowly<Back>(c, d, ip);
  }
  uint8_t* const at = c.segStarts[SEG_SS] + top;
  uint16_t marks;
  std::memcpy(&marks, marksOf(at), 2);
  if (marks != 0) [[unlikely]] {
    return callPushingSlowly<Back>(c, d, ip);
  }
  // Both taken before the store, which could otherwise be taken to change d.
  const uint16_t back = next(d, ip);
  const uint16_t to = Back ? static_cast<uint16_t>(ip) : target(d, ip);
  std::memcpy(at, &back, 2);
  setStackPair(c.regs, pair);
  return callPushedTo<false, Back>(c, d, ip, to, top);
}
// A CALL back to its own block's start (recursion) goes on as a loop back does: the block
// running now is the one it calls, so it needs no link; it keeps its return link. A push
// that may have stored into decoded code takes the way through the link, which looks.
constexpr TransferForms kCallForms{nullptr, nullptr, &call<true>};
// RET and RET n (d.imm bytes released after the return address).
uint16_t ret(CpuCore& c, const Decoded& d, uint32_t) {
  const uint32_t pair = stackPair(c.regs);
  const uint16_t from = spOf(pair);
  const uint16_t to = load16(c, placeIn(c, SEG_SS, from));
  setStackPair(c.regs, spMovedBy(pair, static_cast<uint16_t>(2 + d.imm)));
  return transferThrough<false>(c, c.code.returnLink(from), to, c.budget);
}

constexpr uint8_t kIretOpcode = 0xCF;

// How an INT ends where the interrupt has been delivered (regs.cs:ip where it went on):
// with `Last` (see interrupt) it goes on into the block there; otherwise the block goes on
// after the INT where the interrupt came back to the next instruction at once and
// nothing asks the run loop to look, and ends there where it did not.
template <bool Last>
RTS86_ALWAYS_INLINE uint16_t afterInterrupt(CpuCore& c, const Decoded& d, uint32_t ip,
                                            uint16_t cs) {
  const uint16_t to = c.regs.ip;
  if constexpr (Last) {
    return transferTo(c, d, to, 0);
  } else {
    if (to == next(d, ip) && c.regs.cs() == cs && c.attentionBits == 0) [[likely]] {
      return proceed<false>(c, d, ip);
    }
    endBlockAfter(c, d, to);
    return transferTo(c, to);
  }
}

// The vector leads to a host entry, as it did the last time. The common case (an entry
// without a countdown that returns resume() to the next instruction, with nothing asking
// the run loop to look) goes on in the block straight after the call.
template <bool Last>
__attribute__((noinline)) uint16_t interruptToCountedEntry(CpuCore& c, const Decoded& d,
                                                           uint32_t ip,
                                                           const HostEntryRecord& entry) {
  const uint16_t cs = c.regs.cs();
  c.regs.ip = next(d, ip);
  callHostEntry(c, entry);
  return afterInterrupt<Last>(c, d, ip, cs);
}
template <bool Last>
__attribute__((noinline)) uint16_t interruptToEntry(CpuCore& c, const Decoded& d, uint32_t ip,
                                                    const HostEntryRecord& entry) {
  if (entry.counted) [[unlikely]] {
    return interruptToCountedEntry<Last>(c, d, ip, entry);
  }
  const uint16_t cs = c.regs.cs();
  c.regs.ip = next(d, ip);
  if (callEntryFunction(c, entry) && c.regs.ip == next(d, ip) && c.regs.cs() == cs &&
      c.attentionBits == 0) [[likely]] {
    if constexpr (Last) return transferTo(c, d, next(d, ip), 0);
    return proceed<false>(c, d, ip);
  }
  return afterInterrupt<Last>(c, d, ip, cs);
}

// A counted entry's common case, its word (which wraps nowhere: kSlotCounted) outside
// decoded code and nothing asking the run loop to look (TF, a stop request): the
// countdown stored and true where it stays above 0; false, nothing done, where the entry
// is to be called (callHostEntry then does it all).
RTS86_ALWAYS_INLINE bool countedDown(CpuCore& c, const HostEntryRecord& entry) {
  const uint32_t at = entry.counterLinear;
  uint16_t count;
  std::memcpy(&count, c.mem + at, 2);
  count = static_cast<uint16_t>(count - 1);
  uint16_t marks;
  std::memcpy(&marks, marksAt(c, at), 2);
  if (static_cast<int16_t>(count) <= 0 || marks != 0 || (c.regs.flags & flag::TF) != 0 ||
      c.stopRequested.load(std::memory_order_relaxed)) [[unlikely]] {
    return false;
  }
  std::memcpy(c.mem + at, &count, 2);
  return true;
}

// The vector changed since its last use, or the frame wraps: delivered from scratch.
template <bool Last>
__attribute__((noinline)) uint16_t interruptThroughVector(CpuCore& c, const Decoded& d,
                                                          uint32_t ip) {
  const uint16_t cs = c.regs.cs();
  c.regs.ip = next(d, ip);
  raiseInterrupt(c, static_cast<uint8_t>(d.imm));
  return afterInterrupt<Last>(c, d, ip, cs);
}

// The frame written below SS:SP (over decoded code where `overCode`): the INT completes,
// and the program's handler at `raw` runs as a block of its own.
template <bool Last>
__attribute__((noinline)) uint16_t enterHandler(CpuCore& c, const Decoded& d, uint32_t raw,
                                                uint32_t frame, bool overCode) {
  if (overCode) codeStored(c, frame, 6);
  setStackPair(c.regs, spMovedBy<-6>(stackPair(c.regs)));
  materialiseFlags(c);
  enterThroughVector(c, raw);
  if constexpr (Last) {
    return transferTo(c, d, c.regs.ip, 0);
  } else {
    endBlockAfter(c, d, c.regs.ip);
    return transferTo(c, c.regs.ip);
  }
}

// INT n and INT 3. The vector's slot is looked at here, so that a program's own handler is
// entered without a call; a vector changed since its last use goes through
// raiseInterrupt. `Last`: the INT ends its block (decided at decode time, see
// interruptEndsBlock).
//
// A handler that is a bare IRET is run with the INT as one: the frame is written where
// the INT puts it (the IRET's opcode is read after that, as the processor fetches it),
// and taken back as the IRET takes it, which leaves SP, CS:IP and FLAGS as they were. The
// IRET counts as an instruction, so it runs with the INT only where the budget holds
// both; while TF is set, or where the frame reached decoded code, the handler is entered.
// Every way out is a tail call, so that the common ones save no registers.
template <bool Last>
uint16_t interrupt(CpuCore& c, const Decoded& d, uint32_t ip) {
  const auto n = static_cast<uint8_t>(d.imm);
  const uint32_t raw = vectorAt(c, n);
  const VectorSlot& slot = c.vectors[n];
  // Which bits tell the key from the vector's: none for the program's own handler.
  const uint64_t marks = slot.key ^ (raw | kSlotValid);
  if (marks != 0) [[unlikely]] {
    if (marks == (kSlotHostEntry | kSlotCounted)) {
      if (countedDown(c, *slot.entry)) [[likely]] {
        if constexpr (Last) return transferTo(c, d, next(d, ip), 0);
        return proceed<false>(c, d, ip);
      }
      return interruptToEntry<Last>(c, d, ip, *slot.entry);
    }
    if (marks == kSlotHostEntry) {
      return interruptToEntry<Last>(c, d, ip, *slot.entry);
    }
    return interruptThroughVector<Last>(c, d, ip);
  }
  uint8_t* const frame = frameBelow(c, spOf(stackPair(c.regs)));
  if (frame == nullptr) [[unlikely]] {
    return interruptThroughVector<Last>(c, d, ip);
  }
  // Taken before the stores, which could otherwise be taken to change it.
  const uint8_t* const mem = c.mem;
  const uint16_t flags = currentFlags(c);
  const bool overCode = writeFrameAt(frame, next(d, ip), c.regs.cs(), flags);
  if constexpr (!Last) {
    const uint32_t handler =
        AddressSpace::linear(static_cast<uint16_t>(raw >> 16), static_cast<uint16_t>(raw));
    if (!overCode && c.budget > 1 && (flags & flag::TF) == 0 && mem[handler] == kIretOpcode)
        [[likely]] {
      --c.budget;
      return proceed<false>(c, d, ip);
    }
  }
  return enterHandler<Last>(c, d, raw, linearOf(c, frame), overCode);
}
uint16_t iret(CpuCore& c, const Decoded& d, uint32_t) {
  popInterruptFrame(c);
  return transferTo(c, d, c.regs.ip, 0);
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
template <FamilyDecoder Decode, const TransferForms& Forms = kJumpForms>
bool decodeJump(const DecodeInput& in, Decoded& d) {
  *in.forms = &Forms;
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
  return with(in, d, interrupt<false>, 2, in.op[1]);
}
bool decodeInt3(const DecodeInput& in, Decoded& d) {
  return with(in, d, interrupt<false>, 1, kBreakpointVector);
}
bool decodeIret(const DecodeInput& in, Decoded& d) {
  return with(in, d, iret, 1, 0);
}

template <unsigned N>
void installJcc(DecoderTable& t) {
  t[0x70 + N] = decodeConditional<JumpIf<N>>;
}

}  // namespace

bool interruptEndsBlock(const CpuCore& c, Decoded& d) {
  if (d.fn != &interrupt<false>) return false;
  const uint32_t raw = vectorAt(c, static_cast<uint8_t>(d.imm));
  const uint32_t handler =
      AddressSpace::linear(static_cast<uint16_t>(raw >> 16), static_cast<uint16_t>(raw));
  if (c.entries.count(handler) != 0 || c.mem[handler] == kIretOpcode) return false;
  d.fn = &interrupt<true>;
  return true;
}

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
  t[0xE8] = decodeJump<decodeNear<call<false>>, kCallForms>;
  t[0xC3] = decodeRet;
  t[0xC2] = decodeRetRelease;
  t[0xCD] = decodeInt;
  t[0xCC] = decodeInt3;
  t[0xCF] = decodeIret;
}

}  // namespace rts86::host
