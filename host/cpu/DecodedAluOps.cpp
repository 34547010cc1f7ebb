// Decoded handlers of the ALU instructions: the two-operand rows 00h-3Dh, the immediate
// groups 80h-83h, TEST, INC and DEC (40h-4Fh, FEh and FFh /0 /1), NOT and NEG (F6h/F7h
// /2 /3, with TEST /0 /1), and the shift groups. Each computes exactly what its
// interpreter handler computes, with the operands found at decode time.

#include "host/cpu/DecodedOperands.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ShiftRotate.h"

namespace rts86::host {
namespace {

// The result of an ALU operation; with Flags, its flags too (see FlagUse).
template <AluOp Op, typename T, bool Flags>
RTS86_ALWAYS_INLINE T alu(CpuCore& c, T a, T b) {
  if constexpr (Flags) {
    return aluCompute<Op, T>(c, a, b);
  } else {
    const uint32_t cf = c.arith & flag::CF;
    if constexpr (Op == AluOp::Add) return static_cast<T>(a + b);
    if constexpr (Op == AluOp::Or) return static_cast<T>(a | b);
    if constexpr (Op == AluOp::Adc) return static_cast<T>(a + b + cf);
    if constexpr (Op == AluOp::Sbb) return static_cast<T>(a - b - cf);
    if constexpr (Op == AluOp::And) return static_cast<T>(a & b);
    if constexpr (Op == AluOp::Sub || Op == AluOp::Cmp) return static_cast<T>(a - b);
    if constexpr (Op == AluOp::Xor) return static_cast<T>(a ^ b);
  }
}

constexpr uint16_t aluReads(AluOp op) {
  return op == AluOp::Adc || op == AluOp::Sbb ? flag::CF : 0;
}

template <AluOp Op, typename T, bool ToReg, bool Flags = true>
struct AluRm {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    if constexpr (Form == kRegisterForm) {
      T& dst = reg<T>(c, ToReg ? d.reg : d.rm);
      const T src = reg<T>(c, ToReg ? d.rm : d.reg);
      const T r = alu<Op, T, Flags>(c, dst, src);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else if constexpr (ToReg) {
      const T src = readOperand<Form, T>(c, d);
      T& dst = reg<T>(c, d.reg);
      const T r = alu<Op, T, Flags>(c, dst, src);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else {
      const Place p = place<Form>(c, d);
      const T r = alu<Op, T, Flags>(c, load<T>(c, p.base, p.off), reg<T>(c, d.reg));
      if constexpr (Op != AluOp::Cmp) store<T>(c, p.base, p.off, r);
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

template <AluOp Op, typename T, bool Flags = true>
struct AluImm {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    const auto imm = static_cast<T>(d.imm);
    if constexpr (Form == kRegisterForm) {
      T& dst = reg<T>(c, d.rm);
      const T r = alu<Op, T, Flags>(c, dst, imm);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else {
      const Place p = place<Form>(c, d);
      const T r = alu<Op, T, Flags>(c, load<T>(c, p.base, p.off), imm);
      if constexpr (Op != AluOp::Cmp) store<T>(c, p.base, p.off, r);
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

template <typename T, bool WithImmediate, bool Flags = true>
struct Test {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    const T other = WithImmediate ? static_cast<T>(d.imm) : reg<T>(c, d.reg);
    if constexpr (Flags) logicFlags<T>(c, static_cast<T>(readOperand<Form, T>(c, d) & other));
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

enum class Unary : uint8_t { Inc, Dec, Not, Neg };

template <typename T, Unary Op, bool Flags = true>
struct UnaryOp {
  RTS86_ALWAYS_INLINE static T compute(CpuCore& c, T v) {
    if constexpr (Op == Unary::Not) return static_cast<T>(~v);
    if constexpr (Flags) {
      if constexpr (Op == Unary::Inc) return incFlags<T>(c, v);
      if constexpr (Op == Unary::Dec) return decFlags<T>(c, v);
      if constexpr (Op == Unary::Neg) return subFlags<T>(c, 0, v, 0);
    } else {
      if constexpr (Op == Unary::Inc) return static_cast<T>(v + 1);
      if constexpr (Op == Unary::Dec) return static_cast<T>(v - 1);
      if constexpr (Op == Unary::Neg) return static_cast<T>(0 - v);
    }
  }
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    if constexpr (Form == kRegisterForm) {
      T& r = reg<T>(c, d.rm);
      r = compute(c, r);
    } else {
      const Place p = place<Form>(c, d);
      store<T>(c, p.base, p.off, compute(c, load<T>(c, p.base, p.off)));
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

enum class CountFrom : uint8_t { One, Cl, Immediate };

template <typename T, CountFrom From>
struct Shift {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    unsigned count = 1;
    if constexpr (From == CountFrom::Cl) count = reg8(c, REG_CX);
    if constexpr (From == CountFrom::Immediate) count = d.imm;
    if constexpr (Form == kRegisterForm) {
      T& r = reg<T>(c, d.rm);
      r = shiftRotate<T>(c, d.reg, r, count);
    } else {
      const Place p = place<Form>(c, d);
      store<T>(c, p.base, p.off, shiftRotate<T>(c, d.reg, load<T>(c, p.base, p.off), count));
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

// ---- Decoders -----------------------------------------------------------------------

using FormTable = std::array<DecodedFn, kFormCount>;

// An instruction of ModR/M operand, `immBytes` of immediate after it (taken into d.imm,
// a byte sign-extended when `signExtend`), the handler of its form from `forms`, and its
// flag use: it reads `reads`, sets `writes`, has `quiet` forms without the flags (or
// none), and stores when its operand is in memory and `storesMemory`.
struct ModRmForm {
  const FormTable& forms;
  const FormTable* quiet = nullptr;
  uint16_t reads = 0;
  uint16_t writes = flag::ARITHMETIC;
  bool storesMemory = true;
  unsigned immBytes = 0;
  bool signExtend = false;
};

bool decodeModRm(const DecodeInput& in, Decoded& d, const ModRmForm& f) {
  const ModRmOperand m = parseModRm(in.op + 1, in.segment);
  takeOperand(d, m);
  const uint8_t* imm = in.op + 1 + m.bytes;
  if (f.immBytes == 1) d.imm = f.signExtend ? signedByte(imm[0]) : imm[0];
  if (f.immBytes == 2) d.imm = word(imm);
  d.fn = f.forms[m.form];
  d.end = static_cast<uint8_t>(in.prefixBytes + 1 + m.bytes + f.immBytes);
  *in.use = FlagUse{f.reads, f.writes, f.storesMemory && m.form != kRegisterForm,
                    f.quiet != nullptr ? (*f.quiet)[m.form] : nullptr};
  return true;
}

template <typename T>
constexpr unsigned kImmBytes = sizeof(T);

// The eight operations' immediate forms by flags (0 quiet, 1 with), size (0 byte, 1 word)
// and reg field.
using ImmediateTables = std::array<std::array<std::array<FormTable, 8>, 2>, 2>;
template <bool Flags>
constexpr std::array<std::array<FormTable, 8>, 2> immediateTables() {
  return {{
      {kForms<AluImm<AluOp::Add, uint8_t, Flags>>, kForms<AluImm<AluOp::Or, uint8_t, Flags>>,
       kForms<AluImm<AluOp::Adc, uint8_t, Flags>>, kForms<AluImm<AluOp::Sbb, uint8_t, Flags>>,
       kForms<AluImm<AluOp::And, uint8_t, Flags>>, kForms<AluImm<AluOp::Sub, uint8_t, Flags>>,
       kForms<AluImm<AluOp::Xor, uint8_t, Flags>>, kForms<AluImm<AluOp::Cmp, uint8_t, Flags>>},
      {kForms<AluImm<AluOp::Add, uint16_t, Flags>>, kForms<AluImm<AluOp::Or, uint16_t, Flags>>,
       kForms<AluImm<AluOp::Adc, uint16_t, Flags>>, kForms<AluImm<AluOp::Sbb, uint16_t, Flags>>,
       kForms<AluImm<AluOp::And, uint16_t, Flags>>, kForms<AluImm<AluOp::Sub, uint16_t, Flags>>,
       kForms<AluImm<AluOp::Xor, uint16_t, Flags>>, kForms<AluImm<AluOp::Cmp, uint16_t, Flags>>},
  }};
}
constexpr ImmediateTables kImmediateTables = {immediateTables<false>(), immediateTables<true>()};

template <AluOp Op, typename T, bool ToReg>
bool decodeAluRm(const DecodeInput& in, Decoded& d) {
  return decodeModRm(in, d,
                     {kForms<AluRm<Op, T, ToReg>>, &kForms<AluRm<Op, T, ToReg, false>>,
                      aluReads(Op), flag::ARITHMETIC, !ToReg && Op != AluOp::Cmp});
}

// An instruction on the accumulator with an immediate (04h, A8h, ...), as the register
// form of `full` and `quiet`.
bool decodeAccumulator(const DecodeInput& in, Decoded& d, unsigned size, DecodedFn full,
                       DecodedFn quiet, uint16_t reads) {
  d.rm = REG_AX;
  d.imm = size == 1 ? in.op[1] : word(in.op + 1);
  d.fn = full;
  d.end = static_cast<uint8_t>(in.prefixBytes + 1 + size);
  *in.use = FlagUse{reads, flag::ARITHMETIC, false, quiet};
  return true;
}

template <AluOp Op, typename T>
bool decodeAluAcc(const DecodeInput& in, Decoded& d) {
  return decodeAccumulator(in, d, sizeof(T), kForms<AluImm<Op, T>>[kRegisterForm],
                           kForms<AluImm<Op, T, false>>[kRegisterForm], aluReads(Op));
}

template <typename T, bool SignExtended>
bool decodeAluGroup(const DecodeInput& in, Decoded& d) {
  const unsigned op = (in.op[1] >> 3) & 7u;
  const unsigned size = sizeof(T) - 1;
  return decodeModRm(in, d,
                     {kImmediateTables[1][size][op], &kImmediateTables[0][size][op],
                      aluReads(static_cast<AluOp>(op)), flag::ARITHMETIC, op != 7,
                      SignExtended ? 1 : kImmBytes<T>, SignExtended});
}

template <typename T>
bool decodeTestRm(const DecodeInput& in, Decoded& d) {
  return decodeModRm(
      in, d, {kForms<Test<T, false>>, &kForms<Test<T, false, false>>, 0, flag::ARITHMETIC, false});
}

template <typename T>
bool decodeTestAcc(const DecodeInput& in, Decoded& d) {
  return decodeAccumulator(in, d, sizeof(T), kForms<Test<T, true>>[kRegisterForm],
                           kForms<Test<T, true, false>>[kRegisterForm], 0);
}

template <typename T, Unary Op>
ModRmForm unaryForm() {
  constexpr uint16_t writes = Op == Unary::Not   ? 0
                              : Op == Unary::Neg ? flag::ARITHMETIC
                                                 : flag::ARITHMETIC & ~flag::CF;
  return {kForms<UnaryOp<T, Op>>, &kForms<UnaryOp<T, Op, false>>, 0, writes, true};
}

// 40h-4Fh.
bool decodeIncDecRegister(const DecodeInput& in, Decoded& d) {
  d.rm = in.op[0] & 7u;
  const bool dec = (in.op[0] & 8u) != 0;
  d.fn = dec ? kForms<UnaryOp<uint16_t, Unary::Dec>>[kRegisterForm]
             : kForms<UnaryOp<uint16_t, Unary::Inc>>[kRegisterForm];
  d.end = static_cast<uint8_t>(in.prefixBytes + 1);
  *in.use = FlagUse{0, flag::ARITHMETIC & ~flag::CF, false,
                    dec ? kForms<UnaryOp<uint16_t, Unary::Dec, false>>[kRegisterForm]
                        : kForms<UnaryOp<uint16_t, Unary::Inc, false>>[kRegisterForm]};
  return true;
}

// FEh and FFh /0 /1; the rest of FFh (CALL, JMP, PUSH) is interpreted.
template <typename T>
bool decodeIncDecGroup(const DecodeInput& in, Decoded& d) {
  const unsigned op = (in.op[1] >> 3) & 7u;
  if (op == 0) return decodeModRm(in, d, unaryForm<T, Unary::Inc>());
  if (op == 1) return decodeModRm(in, d, unaryForm<T, Unary::Dec>());
  return false;
}

// F6h, F7h: TEST, NOT, NEG; MUL and the divisions are interpreted.
template <typename T>
bool decodeUnaryGroup(const DecodeInput& in, Decoded& d) {
  switch ((in.op[1] >> 3) & 7u) {
    case 0:
    case 1:
      return decodeModRm(in, d,
                         {kForms<Test<T, true>>, &kForms<Test<T, true, false>>, 0, flag::ARITHMETIC,
                          false, kImmBytes<T>});
    case 2:
      return decodeModRm(in, d, unaryForm<T, Unary::Not>());
    case 3:
      return decodeModRm(in, d, unaryForm<T, Unary::Neg>());
    default:
      return false;
  }
}

// Shifts keep their flags (a count of 0 sets none, rotates only CF and OF): they read
// them all, as far as liveness is concerned, and set none for certain.
template <typename T, CountFrom From>
bool decodeShift(const DecodeInput& in, Decoded& d) {
  return decodeModRm(in, d,
                     {kForms<Shift<T, From>>, nullptr, flag::ARITHMETIC, 0, true,
                      From == CountFrom::Immediate ? 1u : 0u});
}

template <unsigned Row>
void installRow(DecoderTable& t) {
  constexpr AluOp op = static_cast<AluOp>(Row);
  t[Row * 8 + 0] = decodeAluRm<op, uint8_t, false>;
  t[Row * 8 + 1] = decodeAluRm<op, uint16_t, false>;
  t[Row * 8 + 2] = decodeAluRm<op, uint8_t, true>;
  t[Row * 8 + 3] = decodeAluRm<op, uint16_t, true>;
  t[Row * 8 + 4] = decodeAluAcc<op, uint8_t>;
  t[Row * 8 + 5] = decodeAluAcc<op, uint16_t>;
}

}  // namespace

void installDecodedAlu(DecoderTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installRow<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 8>{});
  for (unsigned op = 0x40; op < 0x50; ++op) t[op] = decodeIncDecRegister;
  t[0x80] = decodeAluGroup<uint8_t, false>;
  t[0x81] = decodeAluGroup<uint16_t, false>;
  t[0x82] = decodeAluGroup<uint8_t, false>;
  t[0x83] = decodeAluGroup<uint16_t, true>;
  t[0x84] = decodeTestRm<uint8_t>;
  t[0x85] = decodeTestRm<uint16_t>;
  t[0xA8] = decodeTestAcc<uint8_t>;
  t[0xA9] = decodeTestAcc<uint16_t>;
  t[0xD0] = decodeShift<uint8_t, CountFrom::One>;
  t[0xD1] = decodeShift<uint16_t, CountFrom::One>;
  t[0xD2] = decodeShift<uint8_t, CountFrom::Cl>;
  t[0xD3] = decodeShift<uint16_t, CountFrom::Cl>;
  t[0xC0] = decodeShift<uint8_t, CountFrom::Immediate>;
  t[0xC1] = decodeShift<uint16_t, CountFrom::Immediate>;
  t[0xF6] = decodeUnaryGroup<uint8_t>;
  t[0xF7] = decodeUnaryGroup<uint16_t>;
  t[0xFE] = decodeIncDecGroup<uint8_t>;
  t[0xFF] = decodeIncDecGroup<uint16_t>;
}

}  // namespace rts86::host
