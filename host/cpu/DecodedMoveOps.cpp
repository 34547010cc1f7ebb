// Decoded handlers of data movement and the stack: MOV in its register, memory and
// immediate forms, LEA, XCHG, CBW, CWD, PUSH and POP of the general registers and of
// immediates, the flag instructions, and the string instructions without a repeat prefix.

#include "host/cpu/DecodedOperands.h"
#include "host/cpu/DecodedStores.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace {

template <typename T, bool ToReg>
struct Move {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    if constexpr (ToReg) {
      operandReg<T>(c, d.reg) = readOperand<Form, T>(c, d);
    } else if constexpr (Form == kRegisterForm) {
      operandReg<T>(c, d.rm) = operandReg<T>(c, d.reg);
    } else {
      const Place p = place<Form>(c, d);
      return storeAndProceed<T>(c, d, ip, p, operandReg<T>(c, d.reg));
    }
    return proceed<false>(c, d, ip);
  }
};

template <typename T>
struct MoveImmediate {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    if constexpr (Form == kRegisterForm) {
      operandReg<T>(c, d.rm) = static_cast<T>(d.imm);
      return proceed<false>(c, d, ip);
    } else {
      const Place p = place<Form>(c, d);
      return storeAndProceed<T>(c, d, ip, p, static_cast<T>(d.imm));
    }
  }
};

struct Lea {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    if constexpr (Form != kRegisterForm) reg16(c, d.reg) = effectiveOffset<Form>(c, d);
    return proceed<false>(c, d, ip);
  }
};

template <typename T>
struct Exchange {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    if constexpr (Form == kRegisterForm) {
      const T v = operandReg<T>(c, d.rm);
      operandReg<T>(c, d.rm) = operandReg<T>(c, d.reg);
      operandReg<T>(c, d.reg) = v;
    } else {
      const Place p = place<Form>(c, d);
      const T v = load<T>(c, p);
      const T old = operandReg<T>(c, d.reg);
      operandReg<T>(c, d.reg) = v;
      return storeAndProceed<T>(c, d, ip, p, old);
    }
    return proceed<false>(c, d, ip);
  }
};

// PUSH and POP of register R, one handler for each (PUSH SP is interpreted).
template <unsigned R>
uint16_t pushRegister(CpuCore& c, const Decoded& d, uint32_t ip) {
  return pushAndProceed(c, d, ip, reg16(c, R));
}
template <unsigned R>
uint16_t popRegister(CpuCore& c, const Decoded& d, uint32_t ip) {
  popIntoRegister<R>(c);
  return proceed<false>(c, d, ip);
}
constexpr std::array<DecodedFn, 8> kPushes{pushRegister<0>, pushRegister<1>, pushRegister<2>,
                                           pushRegister<3>, nullptr,         pushRegister<5>,
                                           pushRegister<6>, pushRegister<7>};
constexpr std::array<DecodedFn, 8> kPops{popRegister<0>, popRegister<1>, popRegister<2>,
                                         popRegister<3>, popRegister<4>, popRegister<5>,
                                         popRegister<6>, popRegister<7>};
uint16_t pushImmediate(CpuCore& c, const Decoded& d, uint32_t ip) {
  return pushAndProceed(c, d, ip, d.imm);
}
uint16_t cbw(CpuCore& c, const Decoded& d, uint32_t ip) {
  reg16(c, REG_AX) = static_cast<uint16_t>(static_cast<int8_t>(reg8(c, 0)));
  return proceed<false>(c, d, ip);
}
uint16_t cwd(CpuCore& c, const Decoded& d, uint32_t ip) {
  reg16(c, REG_DX) = (reg16(c, REG_AX) & 0x8000) ? 0xFFFF : 0x0000;
  return proceed<false>(c, d, ip);
}
uint16_t nop(CpuCore& c, const Decoded& d, uint32_t ip) {
  return proceed<false>(c, d, ip);
}

template <uint16_t Bit, bool On>
uint16_t setFlag(CpuCore& c, const Decoded& d, uint32_t ip) {
  uint16_t& f = (Bit & flag::ARITHMETIC) ? c.arith : c.regs.flags;
  f = static_cast<uint16_t>(On ? (f | Bit) : (f & ~Bit));
  return proceed<false>(c, d, ip);
}
uint16_t cmc(CpuCore& c, const Decoded& d, uint32_t ip) {
  c.arith ^= flag::CF;
  return proceed<false>(c, d, ip);
}

// A string instruction without a repeat prefix. The source's segment is DS, or with
// OverriddenSource the one in d.seg. DF is looked at once: upward is the common case
// and steps by a constant; downward is a handler of its own, reached as a tail call.
enum class StrOp : uint8_t { Movs, Cmps, Stos, Lods, Scas };

template <StrOp Op, typename T, bool OverriddenSource, bool Down>
RTS86_ALWAYS_INLINE uint16_t stringStep(CpuCore& c, const Decoded& d, uint32_t ip) {
  uint16_t& si = reg16(c, REG_SI);
  uint16_t& di = reg16(c, REG_DI);
  constexpr auto step = static_cast<uint16_t>(Down ? -int{sizeof(T)} : int{sizeof(T)});
  const uint16_t from = si;
  const uint16_t to = di;
  if constexpr (Op != StrOp::Stos && Op != StrOp::Scas) si = static_cast<uint16_t>(from + step);
  if constexpr (Op != StrOp::Lods) di = static_cast<uint16_t>(to + step);
  const Place source = placeIn(c, OverriddenSource ? d.seg : SEG_DS, from);
  const Place target = placeIn(c, SEG_ES, to);
  if constexpr (Op == StrOp::Movs) {
    return storeAndProceed<T>(c, d, ip, target, load<T>(c, source));
  }
  if constexpr (Op == StrOp::Stos) {
    return storeAndProceed<T>(c, d, ip, target, reg<T>(c, REG_AX));
  }
  if constexpr (Op == StrOp::Cmps) {
    subFlags<T, false>(c, load<T>(c, source), load<T>(c, target), 0);
  }
  if constexpr (Op == StrOp::Lods) reg<T>(c, REG_AX) = load<T>(c, source);
  if constexpr (Op == StrOp::Scas) {
    subFlags<T, false>(c, reg<T>(c, REG_AX), load<T>(c, target), 0);
  }
  return proceed<false>(c, d, ip);
}

template <StrOp Op, typename T, bool OverriddenSource>
__attribute__((noinline)) uint16_t stringDown(CpuCore& c, const Decoded& d, uint32_t ip) {
  return stringStep<Op, T, OverriddenSource, true>(c, d, ip);
}

template <StrOp Op, typename T, bool OverriddenSource>
uint16_t stringOnce(CpuCore& c, const Decoded& d, uint32_t ip) {
  if (c.regs.flags & flag::DF) [[unlikely]] {
    return stringDown<Op, T, OverriddenSource>(c, d, ip);
  }
  return stringStep<Op, T, OverriddenSource, false>(c, d, ip);
}

// ---- Decoders -----------------------------------------------------------------------

// None of these touch the arithmetic flags; `storesMemory`: the memory form stores. T: the
// operand's type; the reg field is a register (or ignored).
template <typename T>
bool decodeWithModRm(const DecodeInput& in, Decoded& d,
                     const std::array<DecodedFn, kFormCount>& forms, bool storesMemory,
                     unsigned immBytes = 0) {
  const ModRmOperand m = parseModRm(in.op + 1, in.segment);
  takeOperand<T>(d, m);
  d.reg = operandField<T>(d.reg);
  const uint8_t* imm = in.op + 1 + m.bytes;
  if (immBytes == 1) d.imm = imm[0];
  if (immBytes == 2) d.imm = word(imm);
  d.fn = forms[m.form];
  d.end = static_cast<uint8_t>(in.prefixBytes + 1 + m.bytes + immBytes);
  *in.use = FlagUse{0, 0, storesMemory && m.form != kRegisterForm, nullptr};
  return true;
}

// An instruction of `bytes` bytes after its prefixes, with handler `fn` and flag use
// `use` (by default none, and no store).
bool simple(const DecodeInput& in, Decoded& d, DecodedFn fn, unsigned bytes,
            FlagUse use = FlagUse{0, 0, false, nullptr}) {
  d.fn = fn;
  d.end = static_cast<uint8_t>(in.prefixBytes + bytes);
  *in.use = use;
  return true;
}

constexpr FlagUse kStores{0, 0, true, nullptr};

// MOV SP, r16 and MOV BP, r16 (MOV BP, SP where it is not fused with the PUSH BP before
// it, MOV SP, BP before POP BP): the word of SP and BP written whole, as the stack
// instructions after them read it. d.reg is the source; `FromPartner`: the other half of
// the word.
template <bool ToBp, bool FromPartner>
uint16_t moveIntoStackPair(CpuCore& c, const Decoded& d, uint32_t ip) {
  const uint32_t pair = stackPair(c.regs);
  const uint16_t v = !FromPartner ? reg16(c, d.reg) : ToBp ? spOf(pair) : bpOf(pair);
  setStackPair(c.regs, ToBp ? withBp(pair, v) : withSp(pair, v));
  return proceed<false>(c, d, ip);
}

// A word MOV between registers into SP or BP takes moveIntoStackPair.
void takeStackPairMove(Decoded& d, unsigned to, unsigned from) {
  if (to != REG_SP && to != REG_BP) return;
  const bool toBp = to == REG_BP;
  const bool fromPartner = from == (toBp ? REG_SP : REG_BP);
  constexpr DecodedFn kMoves[2][2] = {
      {moveIntoStackPair<false, false>, moveIntoStackPair<false, true>},
      {moveIntoStackPair<true, false>, moveIntoStackPair<true, true>}};
  d.fn = kMoves[toBp][fromPartner];
  d.reg = static_cast<uint8_t>(from);
}

template <typename T, bool ToReg>
bool decodeMove(const DecodeInput& in, Decoded& d) {
  decodeWithModRm<T>(in, d, kForms<Move<T, ToReg>>, !ToReg);
  if constexpr (sizeof(T) == 2) {
    if (d.fn == kForms<Move<T, ToReg>>[kRegisterForm]) {
      takeStackPairMove(d, ToReg ? d.reg : d.rm, ToReg ? d.rm : d.reg);
    }
  }
  return true;
}

// C6h, C7h: only /0 is defined.
template <typename T>
bool decodeMoveImmediate(const DecodeInput& in, Decoded& d) {
  if (((in.op[1] >> 3) & 7u) != 0) return false;
  return decodeWithModRm<T>(in, d, kForms<MoveImmediate<T>>, true, sizeof(T));
}

// B0h-BFh.
bool decodeMoveRegisterImmediate(const DecodeInput& in, Decoded& d) {
  const unsigned r = in.op[0] & 7u;
  if (in.op[0] & 8u) {
    d.rm = operandField<uint16_t>(r);
    d.imm = word(in.op + 1);
    return simple(in, d, kForms<MoveImmediate<uint16_t>>[kRegisterForm], 3);
  }
  d.rm = operandField<uint8_t>(r);
  d.imm = in.op[1];
  return simple(in, d, kForms<MoveImmediate<uint8_t>>[kRegisterForm], 2);
}

// A0h-A3h: the accumulator and a direct address, as the direct form.
template <typename T, bool ToReg>
bool decodeMoveAccumulator(const DecodeInput& in, Decoded& d) {
  d.reg = operandField<T>(REG_AX);
  d.disp = word(in.op + 1);
  d.seg = static_cast<uint8_t>(in.segment >= 0 ? in.segment : SEG_DS);
  return simple(
      in, d, kForms<Move<T, ToReg>>[kDirectForm], 3, FlagUse { 0, 0, !ToReg, nullptr });
}

// LEA of a register operand is undefined.
bool decodeLea(const DecodeInput& in, Decoded& d) {
  if (in.op[1] >= 0xC0) return false;
  return decodeWithModRm<uint16_t>(in, d, kForms<Lea>, false);
}

template <typename T>
bool decodeExchange(const DecodeInput& in, Decoded& d) {
  return decodeWithModRm<T>(in, d, kForms<Exchange<T>>, true);
}

// 91h-97h: XCHG AX with a register, as the register form.
bool decodeExchangeAx(const DecodeInput& in, Decoded& d) {
  d.reg = REG_AX;
  d.rm = in.op[0] & 7u;
  return simple(in, d, kForms<Exchange<uint16_t>>[kRegisterForm], 1);
}

// 50h-5Fh; PUSH SP (the value after the decrement) is interpreted.
bool decodePushPop(const DecodeInput& in, Decoded& d) {
  const unsigned r = in.op[0] & 7u;
  if (in.op[0] < 0x58) {
    if (r == REG_SP) return false;
    return simple(in, d, kPushes[r], 1, kStores);
  }
  return simple(in, d, kPops[r], 1);
}

bool decodePushWord(const DecodeInput& in, Decoded& d) {
  d.imm = word(in.op + 1);
  return simple(in, d, pushImmediate, 3, kStores);
}
bool decodePushByte(const DecodeInput& in, Decoded& d) {
  d.imm = signedByte(in.op[1]);
  return simple(in, d, pushImmediate, 2, kStores);
}

template <DecodedFn Fn, uint16_t Reads = 0, uint16_t Writes = 0>
bool decodeOneByte(const DecodeInput& in, Decoded& d) {
  return simple(in, d, Fn, 1, FlagUse{Reads, Writes, false, nullptr});
}

// A string instruction; the interpreter runs those with a repeat prefix.
template <StrOp Op, typename T>
bool decodeString(const DecodeInput& in, Decoded& d) {
  d.seg = static_cast<uint8_t>(in.segment >= 0 ? in.segment : SEG_DS);
  constexpr bool compares = Op == StrOp::Cmps || Op == StrOp::Scas;
  constexpr bool stores = Op == StrOp::Movs || Op == StrOp::Stos;
  const DecodedFn fn = d.seg == SEG_DS ? stringOnce<Op, T, false> : stringOnce<Op, T, true>;
  return simple(in, d, fn, 1,
                FlagUse{0, compares ? flag::ARITHMETIC : uint16_t{0}, stores, nullptr});
}

template <StrOp Op>
void installStringPair(DecoderTable& t, uint8_t byteOpcode) {
  t[byteOpcode] = decodeString<Op, uint8_t>;
  t[byteOpcode + 1] = decodeString<Op, uint16_t>;
}

}  // namespace

void installDecodedMoves(DecoderTable& t) {
  t[0x88] = decodeMove<uint8_t, false>;
  t[0x89] = decodeMove<uint16_t, false>;
  t[0x8A] = decodeMove<uint8_t, true>;
  t[0x8B] = decodeMove<uint16_t, true>;
  t[0xC6] = decodeMoveImmediate<uint8_t>;
  t[0xC7] = decodeMoveImmediate<uint16_t>;
  for (unsigned op = 0xB0; op < 0xC0; ++op) t[op] = decodeMoveRegisterImmediate;
  t[0xA0] = decodeMoveAccumulator<uint8_t, true>;
  t[0xA1] = decodeMoveAccumulator<uint16_t, true>;
  t[0xA2] = decodeMoveAccumulator<uint8_t, false>;
  t[0xA3] = decodeMoveAccumulator<uint16_t, false>;
  t[0x8D] = decodeLea;
  t[0x86] = decodeExchange<uint8_t>;
  t[0x87] = decodeExchange<uint16_t>;
  for (unsigned op = 0x91; op < 0x98; ++op) t[op] = decodeExchangeAx;
  for (unsigned op = 0x50; op < 0x60; ++op) t[op] = decodePushPop;
  t[0x68] = decodePushWord;
  t[0x6A] = decodePushByte;
  t[0x90] = decodeOneByte<nop>;
  t[0x98] = decodeOneByte<cbw>;
  t[0x99] = decodeOneByte<cwd>;
  t[0xF5] = decodeOneByte<cmc, flag::CF, flag::CF>;
  t[0xF8] = decodeOneByte<setFlag<flag::CF, false>, 0, flag::CF>;
  t[0xF9] = decodeOneByte<setFlag<flag::CF, true>, 0, flag::CF>;
  t[0xFC] = decodeOneByte<setFlag<flag::DF, false>>;
  t[0xFD] = decodeOneByte<setFlag<flag::DF, true>>;
  installStringPair<StrOp::Movs>(t, 0xA4);
  installStringPair<StrOp::Cmps>(t, 0xA6);
  installStringPair<StrOp::Stos>(t, 0xAA);
  installStringPair<StrOp::Lods>(t, 0xAC);
  installStringPair<StrOp::Scas>(t, 0xAE);
}

}  // namespace rts86::host
