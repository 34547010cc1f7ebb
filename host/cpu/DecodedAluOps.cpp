// Decoded handlers of the ALU instructions: the two-operand rows 00h-3Dh, the immediate
// groups 80h-83h, TEST, INC and DEC (40h-4Fh, FEh and FFh /0 /1), NOT and NEG (F6h/F7h
// /2 /3, with TEST /0 /1), and the shift groups. Each computes exactly what its
// interpreter handler computes, with the operands found at decode time.

#include "host/cpu/DecodedOperands.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ShiftRotate.h"

namespace rts86::host {
namespace {

template <AluOp Op, typename T, bool ToReg>
struct AluRm {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    if constexpr (Form == kRegisterForm) {
      T& dst = reg<T>(c, ToReg ? d.reg : d.rm);
      const T src = reg<T>(c, ToReg ? d.rm : d.reg);
      const T r = aluCompute<Op, T>(c, dst, src);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else if constexpr (ToReg) {
      const T src = readOperand<Form, T>(c, d);
      T& dst = reg<T>(c, d.reg);
      const T r = aluCompute<Op, T>(c, dst, src);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else {
      const Place p = place<Form>(c, d);
      const T r = aluCompute<Op, T>(c, load<T>(c, p.base, p.off), reg<T>(c, d.reg));
      if constexpr (Op != AluOp::Cmp) store<T>(c, p.base, p.off, r);
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

template <AluOp Op, typename T>
struct AluImm {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    const auto imm = static_cast<T>(d.imm);
    if constexpr (Form == kRegisterForm) {
      T& dst = reg<T>(c, d.rm);
      const T r = aluCompute<Op, T>(c, dst, imm);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else {
      const Place p = place<Form>(c, d);
      const T r = aluCompute<Op, T>(c, load<T>(c, p.base, p.off), imm);
      if constexpr (Op != AluOp::Cmp) store<T>(c, p.base, p.off, r);
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

template <typename T, bool WithImmediate>
struct Test {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint16_t ip) {
    const T other = WithImmediate ? static_cast<T>(d.imm) : reg<T>(c, d.reg);
    logicFlags<T>(c, static_cast<T>(readOperand<Form, T>(c, d) & other));
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

enum class Unary : uint8_t { Inc, Dec, Not, Neg };

template <typename T, Unary Op>
struct UnaryOp {
  RTS86_ALWAYS_INLINE static T compute(CpuCore& c, T v) {
    if constexpr (Op == Unary::Inc) return incFlags<T>(c, v);
    if constexpr (Op == Unary::Dec) return decFlags<T>(c, v);
    if constexpr (Op == Unary::Not) return static_cast<T>(~v);
    if constexpr (Op == Unary::Neg) return subFlags<T>(c, 0, v, 0);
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

// An instruction of ModR/M operand, `immBytes` of immediate after it (taken into d.imm,
// a byte sign-extended when `signExtend`), and the handler of its form from `forms`.
bool decodeModRm(const DecodeInput& in, Decoded& d, const std::array<DecodedFn, kFormCount>& forms,
                 unsigned immBytes = 0, bool signExtend = false) {
  const ModRmOperand m = parseModRm(in.op + 1, in.segment);
  takeOperand(d, m);
  const uint8_t* imm = in.op + 1 + m.bytes;
  if (immBytes == 1) d.imm = signExtend ? signedByte(imm[0]) : imm[0];
  if (immBytes == 2) d.imm = word(imm);
  d.fn = forms[m.form];
  d.length = static_cast<uint8_t>(in.prefixBytes + 1 + m.bytes + immBytes);
  return true;
}

template <typename T>
constexpr unsigned kImmBytes = sizeof(T);

// The eight operations' immediate forms by size (0 byte, 1 word) and reg field.
const std::array<std::array<DecodedFn, kFormCount>, 8>& immediateForms(unsigned wordSize) {
  static constexpr std::array<std::array<std::array<DecodedFn, kFormCount>, 8>, 2> kAll = {{
      {kForms<AluImm<AluOp::Add, uint8_t>>, kForms<AluImm<AluOp::Or, uint8_t>>,
       kForms<AluImm<AluOp::Adc, uint8_t>>, kForms<AluImm<AluOp::Sbb, uint8_t>>,
       kForms<AluImm<AluOp::And, uint8_t>>, kForms<AluImm<AluOp::Sub, uint8_t>>,
       kForms<AluImm<AluOp::Xor, uint8_t>>, kForms<AluImm<AluOp::Cmp, uint8_t>>},
      {kForms<AluImm<AluOp::Add, uint16_t>>, kForms<AluImm<AluOp::Or, uint16_t>>,
       kForms<AluImm<AluOp::Adc, uint16_t>>, kForms<AluImm<AluOp::Sbb, uint16_t>>,
       kForms<AluImm<AluOp::And, uint16_t>>, kForms<AluImm<AluOp::Sub, uint16_t>>,
       kForms<AluImm<AluOp::Xor, uint16_t>>, kForms<AluImm<AluOp::Cmp, uint16_t>>},
  }};
  return kAll[wordSize];
}

template <AluOp Op, typename T, bool ToReg>
bool decodeAluRm(const DecodeInput& in, Decoded& d) {
  return decodeModRm(in, d, kForms<AluRm<Op, T, ToReg>>);
}

// 04h, 05h and the like: the accumulator and an immediate, as the register form.
template <AluOp Op, typename T>
bool decodeAluAcc(const DecodeInput& in, Decoded& d) {
  d.rm = REG_AX;
  d.imm = sizeof(T) == 1 ? in.op[1] : word(in.op + 1);
  d.fn = kForms<AluImm<Op, T>>[kRegisterForm];
  d.length = static_cast<uint8_t>(in.prefixBytes + 1 + sizeof(T));
  return true;
}

template <typename T, bool SignExtended>
bool decodeAluGroup(const DecodeInput& in, Decoded& d) {
  const unsigned op = (in.op[1] >> 3) & 7u;
  const auto& forms = immediateForms(sizeof(T) - 1)[op];
  return decodeModRm(in, d, forms, SignExtended ? 1 : kImmBytes<T>, SignExtended);
}

template <typename T>
bool decodeTestRm(const DecodeInput& in, Decoded& d) {
  return decodeModRm(in, d, kForms<Test<T, false>>);
}

template <typename T>
bool decodeTestAcc(const DecodeInput& in, Decoded& d) {
  d.rm = REG_AX;
  d.imm = sizeof(T) == 1 ? in.op[1] : word(in.op + 1);
  d.fn = kForms<Test<T, true>>[kRegisterForm];
  d.length = static_cast<uint8_t>(in.prefixBytes + 1 + sizeof(T));
  return true;
}

// 40h-4Fh.
bool decodeIncDecRegister(const DecodeInput& in, Decoded& d) {
  d.rm = in.op[0] & 7u;
  d.fn = (in.op[0] & 8u) ? kForms<UnaryOp<uint16_t, Unary::Dec>>[kRegisterForm]
                         : kForms<UnaryOp<uint16_t, Unary::Inc>>[kRegisterForm];
  d.length = static_cast<uint8_t>(in.prefixBytes + 1);
  return true;
}

// FEh and FFh /0 /1; the rest of FFh (CALL, JMP, PUSH) is interpreted.
template <typename T>
bool decodeIncDecGroup(const DecodeInput& in, Decoded& d) {
  const unsigned op = (in.op[1] >> 3) & 7u;
  if (op == 0) return decodeModRm(in, d, kForms<UnaryOp<T, Unary::Inc>>);
  if (op == 1) return decodeModRm(in, d, kForms<UnaryOp<T, Unary::Dec>>);
  return false;
}

// F6h, F7h: TEST, NOT, NEG; MUL and the divisions are interpreted.
template <typename T>
bool decodeUnaryGroup(const DecodeInput& in, Decoded& d) {
  switch ((in.op[1] >> 3) & 7u) {
    case 0:
    case 1:
      return decodeModRm(in, d, kForms<Test<T, true>>, kImmBytes<T>);
    case 2:
      return decodeModRm(in, d, kForms<UnaryOp<T, Unary::Not>>);
    case 3:
      return decodeModRm(in, d, kForms<UnaryOp<T, Unary::Neg>>);
    default:
      return false;
  }
}

template <typename T, CountFrom From>
bool decodeShift(const DecodeInput& in, Decoded& d) {
  return decodeModRm(in, d, kForms<Shift<T, From>>, From == CountFrom::Immediate ? 1 : 0);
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
