// Decoded handlers of the ALU instructions: the two-operand rows 00h-3Dh, the immediate
// groups 80h-83h, TEST, INC and DEC (40h-4Fh, FEh and FFh /0 /1), and NOT, NEG, MUL and
// IMUL (F6h/F7h /2-/5, with TEST /0 /1); the shift groups are in DecodedShiftOps.cpp.
// Each computes exactly what its interpreter handler computes, with the operands found at
// decode time, and the flags flag liveness asks for (Computed).

#include "host/cpu/DecodedAluForms.h"
#include "host/cpu/Flags.h"
#include "host/cpu/Multiply.h"

namespace rts86::host {
namespace {

// Only ADC and SBB take CF as an input, so the other operations report no flag read, and flag
// liveness need not keep an earlier CF on their account.
constexpr uint16_t aluReads(AluOp op) {
  return op == AluOp::Adc || op == AluOp::Sbb ? flag::CF : 0;
}

// ToReg chooses the direction: d.reg is the destination when it is set, the rm operand otherwise.
// Out is fixed at compile time, so each variant holds just the flag work it needs, and CMP runs
// the same path with the write left out.
template <AluOp Op, typename T, bool ToReg, Computed Out = Computed::All>
struct AluRm {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    if constexpr (Form == kRegisterForm) {
      T& dst = operandReg<T>(c, ToReg ? d.reg : d.rm);
      // The source is copied by value before the destination is written, so an instruction naming
      // one register twice still works on the old value: XOR AX,AX computes from two equal
      // operands and stores 0.
      const T src = operandReg<T>(c, ToReg ? d.rm : d.reg);
      const T r = alu<Op, T, Out>(c, dst, src);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else if constexpr (ToReg) {
      // The memory operand is read before the destination register changes, which matters when
      // that register also forms the address, as in ADD BX,[BX].
      const T src = readOperand<Form, T>(c, d);
      T& dst = operandReg<T>(c, d.reg);
      const T r = alu<Op, T, Out>(c, dst, src);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else {
      // The place is worked out once and serves both the load and the store, so the result goes
      // back to the location the operand came from.
      const Place p = place<Form>(c, d);
      const T r = alu<Op, T, Out>(c, load<T>(c, p), operandReg<T>(c, d.reg));
      if constexpr (Op != AluOp::Cmp) store<T>(c, p, r);
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

// The immediate was already widened at decode time, so narrowing it to T is enough here: 83h with
// immediate byte FFh arrives as FFFFh and adds -1 to a word operand.
template <AluOp Op, typename T, Computed Out = Computed::All>
struct AluImm {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    const auto imm = static_cast<T>(d.imm);
    if constexpr (Form == kRegisterForm) {
      T& dst = operandReg<T>(c, d.rm);
      const T r = alu<Op, T, Out>(c, dst, imm);
      if constexpr (Op != AluOp::Cmp) dst = r;
    } else {
      const Place p = place<Form>(c, d);
      const T r = alu<Op, T, Out>(c, load<T>(c, p), imm);
      if constexpr (Op != AluOp::Cmp) store<T>(c, p, r);
    }
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

// TEST is an AND whose result goes nowhere but into the flags, so no variant writes an operand.
template <typename T, bool WithImmediate, Computed Out = Computed::All>
struct Test {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    const T other = WithImmediate ? static_cast<T>(d.imm) : operandReg<T>(c, d.reg);
    // The operand is read just when all flags are wanted. The carry-only variant needs no operand,
    // since a logic operation leaves CF at 0 whatever the values, and the variant without flags
    // goes straight on to the next instruction.
    if constexpr (Out == Computed::All) {
      logicFlags<T>(c, static_cast<T>(readOperand<Form, T>(c, d) & other));
    }
    if constexpr (Out == Computed::Carry) setArith(c, 0);
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

enum class Unary : uint8_t { Inc, Dec, Not, Neg };

// compute turns the old value into the new one, and run lets modifyOperand apply it to a register
// or a memory place. A variant computing fewer flags must still return the same value as the full
// one.
template <typename T, Unary Op, Computed Out = Computed::All>
struct UnaryOp {
  RTS86_ALWAYS_INLINE static T compute(CpuCore& c, T v) {
    // NOT returns ahead of the flag choice because it changes no flags, which is also why
    // unaryForm reports 0 as its writes.
    if constexpr (Op == Unary::Not) return static_cast<T>(~v);
    if constexpr (Out == Computed::All) {
      if constexpr (Op == Unary::Inc) return incFlags<T>(c, v);
      if constexpr (Op == Unary::Dec) return decFlags<T>(c, v);
      // NEG is the subtraction 0 - v with no borrow coming in, so its flags are those of SUB.
      if constexpr (Op == Unary::Neg) return subFlags<T, false>(c, 0, v, 0);
    } else {
      // Only NEG has a Carry form (INC and DEC keep CF): it borrows unless v is 0.
      if constexpr (Out == Computed::Carry) setArith(c, v != 0 ? flag::CF : uint16_t{0});
      // The arithmetic is done in int and the cast wraps it to the operand's size: a byte FFh plus
      // 1 is 100h, stored as 00h.
      if constexpr (Op == Unary::Inc) return static_cast<T>(v + 1);
      if constexpr (Op == Unary::Dec) return static_cast<T>(v - 1);
      if constexpr (Op == Unary::Neg) return static_cast<T>(0 - v);
    }
  }
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    modifyOperand<Form, T>(c, d, [&](T v) { return compute(c, v); });
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

// MUL, IMUL (Signed) of the accumulator by the operand.
template <typename T, bool Signed, Computed Out = Computed::All>
struct Multiply {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    // The operand is an argument, so it is read before multiply changes the accumulator; MUL AX
    // therefore uses the old AX for both factors.
    multiply<T, Signed, Out>(c, readOperand<Form, T>(c, d));
    return proceed<false>(c, d, ip);
  }
};

// The register form of a family's handler computing CF alone.
template <typename Family>
constexpr DecodedFn kCarryOnly = &Family::template run<kRegisterForm>;

// ---- Decoders -----------------------------------------------------------------------

template <typename T>
constexpr unsigned kImmBytes = sizeof(T);

// The eight operations' immediate forms by what they compute, size (0 byte, 1 word) and
// reg field.
template <Computed Out>
constexpr std::array<std::array<FormTable, 8>, 2> immediateTables() {
  // The order within each size is the encoding of the reg field and must agree with the values of
  // AluOp, because the tables are indexed by the operation's number. 81h with reg field 5 takes
  // entry [1][5], the word SUB.
  return {{
      {kForms<AluImm<AluOp::Add, uint8_t, Out>>, kForms<AluImm<AluOp::Or, uint8_t, Out>>,
       kForms<AluImm<AluOp::Adc, uint8_t, Out>>, kForms<AluImm<AluOp::Sbb, uint8_t, Out>>,
       kForms<AluImm<AluOp::And, uint8_t, Out>>, kForms<AluImm<AluOp::Sub, uint8_t, Out>>,
       kForms<AluImm<AluOp::Xor, uint8_t, Out>>, kForms<AluImm<AluOp::Cmp, uint8_t, Out>>},
      {kForms<AluImm<AluOp::Add, uint16_t, Out>>, kForms<AluImm<AluOp::Or, uint16_t, Out>>,
       kForms<AluImm<AluOp::Adc, uint16_t, Out>>, kForms<AluImm<AluOp::Sbb, uint16_t, Out>>,
       kForms<AluImm<AluOp::And, uint16_t, Out>>, kForms<AluImm<AluOp::Sub, uint16_t, Out>>,
       kForms<AluImm<AluOp::Xor, uint16_t, Out>>, kForms<AluImm<AluOp::Cmp, uint16_t, Out>>},
  }};
}
constexpr auto kImmediateAll = immediateTables<Computed::All>();
constexpr auto kImmediateQuiet = immediateTables<Computed::None>();
// This holds register forms alone, one per operation rather than a whole form table, because
// decodeModRm offers a carry-only handler just when the operand is a register. The order is again
// that of the reg field.
template <typename T>
constexpr std::array<DecodedFn, 8> immediateCarry() {
  return {kCarryOnly<AluImm<AluOp::Add, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::Or, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::Adc, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::Sbb, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::And, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::Sub, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::Xor, T, Computed::Carry>>,
          kCarryOnly<AluImm<AluOp::Cmp, T, Computed::Carry>>};
}
constexpr std::array<std::array<DecodedFn, 8>, 2> kImmediateCarry = {immediateCarry<uint8_t>(),
                                                                     immediateCarry<uint16_t>()};

// ADD for ADC, SUB for SBB: what they are when CF is 0.
constexpr AluOp withoutCarry(AluOp op) {
  // With CF at 0, a + b + CF equals a + b and a - b - CF equals a - b, flags included, so the
  // plain operation can stand in.
  return op == AluOp::Adc ? AluOp::Add : op == AluOp::Sbb ? AluOp::Sub : op;
}
// Used in if constexpr, this ends the recursion of the decoder templates after one step: ADC's
// decoder names ADD's as its plain version, and ADD's names none.
constexpr bool readsCarry(AluOp op) {
  return op == AluOp::Adc || op == AluOp::Sbb;
}

// Decodes rows' ModR/M opcodes. The instruction counts as storing to memory when the rm operand is
// the destination and the operation is not CMP; decodeModRm then drops that for a register
// operand.
template <AluOp Op, typename T, bool ToReg>
bool decodeAluRm(const DecodeInput& in, Decoded& d) {
  FamilyDecoder plain = nullptr;
  if constexpr (readsCarry(Op)) plain = decodeAluRm<withoutCarry(Op), T, ToReg>;
  decodeModRm<T>(in, d,
                 {kForms<AluRm<Op, T, ToReg>>, &kForms<AluRm<Op, T, ToReg, Computed::None>>,
                  aluReads(Op), flag::ARITHMETIC, !ToReg && Op != AluOp::Cmp, 0, false,
                  kCarryOnly<AluRm<Op, T, ToReg, Computed::Carry>>, isLogic(Op), plain});
  // The handlers pass d.reg to operandReg, so it needs the same conversion as a register operand.
  // This must follow decodeModRm, which fills in d.
  d.reg = operandField<T>(d.reg);  // a register here
  return true;
}

// An instruction on the accumulator with an immediate (04h, A8h, ...), as the register
// form of `Family` with each of the flags it may compute.
template <template <Computed> typename Family>
bool decodeAccumulator(const DecodeInput& in, Decoded& d, unsigned size, uint16_t reads,
                       bool clearsCarry, FamilyDecoder withoutCarry) {
  d.rm = operandField<uint16_t>(REG_AX);  // AL's offset is AX's number, 0
  d.imm = size == 1 ? in.op[1] : word(in.op + 1);
  // There is no ModR/M byte, so the register form is fixed, and the same handlers serve as for an
  // immediate group on a register.
  d.fn = kForms<Family<Computed::All>>[kRegisterForm];
  // The length counts prefixes, the opcode byte and the immediate: 05h without a prefix ends at 0
  // + 1 + 2 = 3.
  d.end = static_cast<uint8_t>(in.prefixBytes + 1 + size);
  *in.use = FlagUse{reads,
                    flag::ARITHMETIC,
                    false,
                    kForms<Family<Computed::None>>[kRegisterForm],
                    kCarryOnly<Family<Computed::Carry>>,
                    clearsCarry,
                    withoutCarry};
  return true;
}

// Binds the operation and type and leaves just Computed open, the shape decodeAccumulator's
// template parameter requires; it can then pick the full, quiet and carry-only handlers itself.
template <AluOp Op, typename T>
struct AccumulatorAlu {
  template <Computed Out>
  using Family = AluImm<Op, T, Out>;
};
template <typename T>
struct AccumulatorTest {
  template <Computed Out>
  using Family = Test<T, true, Out>;
};

// For ADC and SBB it also names the decoder of the same encoding as ADD or SUB; operand and length
// come out the same, and only the operation differs.
template <AluOp Op, typename T>
bool decodeAluAcc(const DecodeInput& in, Decoded& d) {
  FamilyDecoder plain = nullptr;
  if constexpr (readsCarry(Op)) plain = decodeAluAcc<withoutCarry(Op), T>;
  return decodeAccumulator<AccumulatorAlu<Op, T>::template Family>(in, d, sizeof(T), aluReads(Op),
                                                                   isLogic(Op), plain);
}

// ADD SP, imm and SUB SP, imm (room made for locals, arguments dropped): SP written through
// its word with BP, as the stack instructions after them read it.
template <AluOp Op, Computed Out>
uint16_t adjustSp(CpuCore& c, const Decoded& d, uint32_t ip) {
  // SP and BP are read together and written back together, so the pair passes through withSp or
  // spAdjusted, which replace the SP part.
  const uint32_t pair = stackPair(c.regs);
  if constexpr (Out == Computed::All) {
    setStackPair(c.regs, withSp(pair, alu<Op, uint16_t, Out>(c, spOf(pair), d.imm)));
  } else {
    bool carry;
    // The carry comes back through the last argument and is used by the carry-only variant; the
    // variant without flags drops it.
    const uint32_t moved = spAdjusted<Op == AluOp::Sub>(pair, d.imm, carry);
    if constexpr (Out == Computed::Carry) setArith(c, carry ? flag::CF : uint16_t{0});
    setStackPair(c.regs, moved);
  }
  return proceed<false>(c, d, ip);
}
// Every flag, none, CF alone.
template <AluOp Op>
constexpr std::array<DecodedFn, 3> kAdjustSp{
    adjustSp<Op, Computed::All>, adjustSp<Op, Computed::None>, adjustSp<Op, Computed::Carry>};

// An immediate group's word operation as decoded: ADD or SUB on SP takes adjustSp.
void takeAdjustSp(const DecodeInput& in, Decoded& d, AluOp op) {
  // The register number alone is not enough, as a memory form could hold the same value in d.rm.
  // Comparing d.fn with the group's register handler settles that, so decodeModRm must have run
  // first. SUB SP,8 as 83h ECh 08h passes: ECh has mod 3, reg 5 (SUB) and rm 4 (SP).
  const bool onSp =
      d.rm == REG_SP && d.fn == kImmediateAll[1][static_cast<unsigned>(op)][kRegisterForm];
  if (!onSp || (op != AluOp::Add && op != AluOp::Sub)) return;
  const auto& forms = op == AluOp::Add ? kAdjustSp<AluOp::Add> : kAdjustSp<AluOp::Sub>;
  d.fn = forms[0];
  // The handlers in FlagUse are replaced along with d.fn; otherwise choosing a variant with fewer
  // flags would bring back the general register handler, which does not write SP through the pair.
  // The remaining flag use is unchanged.
  in.use->quiet = forms[1];
  in.use->carryOnly = forms[2];
}

// Operation `op` of the group, whatever the reg field says.
template <typename T, bool SignExtended>
bool decodeAluGroupAs(const DecodeInput& in, Decoded& d, AluOp op);

// A FamilyDecoder receives no operation, so this fixes it as a template argument and gives a plain
// function pointer for ADC's and SBB's versions without carry.
template <typename T, bool SignExtended, AluOp Op>
bool decodeAluGroupOf(const DecodeInput& in, Decoded& d) {
  return decodeAluGroupAs<T, SignExtended>(in, d, Op);
}

// The operation is a parameter rather than read from the instruction, because an ADC decoded as
// ADD still has 2 in its reg field.
template <typename T, bool SignExtended>
bool decodeAluGroupAs(const DecodeInput& in, Decoded& d, AluOp op) {
  const auto i = static_cast<unsigned>(op);
  // The size index of the tables: 0 for a byte, 1 for a word.
  const unsigned size = sizeof(T) - 1;
  const FamilyDecoder plain = op == AluOp::Adc   ? decodeAluGroupOf<T, SignExtended, AluOp::Add>
                              : op == AluOp::Sbb ? decodeAluGroupOf<T, SignExtended, AluOp::Sub>
                                                 : nullptr;
  decodeModRm<T>(in, d,
                 {kImmediateAll[size][i], &kImmediateQuiet[size][i], aluReads(op), flag::ARITHMETIC,
                  op != AluOp::Cmp, SignExtended ? 1 : kImmBytes<T>, SignExtended,
                  kImmediateCarry[size][i], isLogic(op), plain});
  // Restricted to words, since register number 4 means SP at that size but AH for a byte operand.
  // It changes what decodeModRm has just set up.
  if constexpr (sizeof(T) == 2) takeAdjustSp(in, d, op);
  return true;
}

template <typename T, bool SignExtended>
bool decodeAluGroup(const DecodeInput& in, Decoded& d) {
  // The operation is in bits 3 to 5 of the ModR/M byte: D1h >> 3 is 1Ah, and its low three bits
  // give 2, ADC.
  return decodeAluGroupAs<T, SignExtended>(in, d, static_cast<AluOp>((in.op[1] >> 3) & 7u));
}

template <typename T>
bool decodeTestRm(const DecodeInput& in, Decoded& d) {
  decodeModRm<T>(
      in, d,
      {kForms<Test<T, false>>, &kForms<Test<T, false, Computed::None>>, 0, flag::ARITHMETIC, false,
       0, false, kCarryOnly<Test<T, false, Computed::Carry>>, true});
  d.reg = operandField<T>(d.reg);  // a register here
  return true;
}

template <typename T>
bool decodeTestAcc(const DecodeInput& in, Decoded& d) {
  return decodeAccumulator<AccumulatorTest<T>::template Family>(in, d, sizeof(T), 0, true, nullptr);
}

// The flag use differs by operation although the handlers share a shape. INC and DEC leave CF out
// of their writes, so a CF set earlier stays live across them, and just NEG gets a carry-only
// handler.
template <typename T, Unary Op>
ModRmForm unaryForm() {
  constexpr uint16_t writes = Op == Unary::Not   ? 0
                              : Op == Unary::Neg ? flag::ARITHMETIC
                                                 : flag::ARITHMETIC & ~flag::CF;
  return {kForms<UnaryOp<T, Op>>,
          &kForms<UnaryOp<T, Op, Computed::None>>,
          0,
          writes,
          true,
          0,
          false,
          Op == Unary::Neg ? kCarryOnly<UnaryOp<T, Op, Computed::Carry>> : nullptr};
}

// 40h-4Fh.
bool decodeIncDecRegister(const DecodeInput& in, Decoded& d) {
  // The opcode holds both choices: the low three bits are the register and bit 3 selects DEC. 4Bh
  // gives register 3, BX, and DEC.
  d.rm = in.op[0] & 7u;
  const bool dec = (in.op[0] & 8u) != 0;
  d.fn = dec ? kForms<UnaryOp<uint16_t, Unary::Dec>>[kRegisterForm]
             : kForms<UnaryOp<uint16_t, Unary::Inc>>[kRegisterForm];
  d.end = static_cast<uint8_t>(in.prefixBytes + 1);
  *in.use = FlagUse{0, flag::ARITHMETIC & ~flag::CF, false,
                    dec ? kForms<UnaryOp<uint16_t, Unary::Dec, Computed::None>>[kRegisterForm]
                        : kForms<UnaryOp<uint16_t, Unary::Inc, Computed::None>>[kRegisterForm]};
  return true;
}

// FEh and FFh /0 /1; the rest of FFh (CALL, JMP, PUSH) is interpreted.
template <typename T>
bool decodeIncDecGroup(const DecodeInput& in, Decoded& d) {
  // The reg field is checked before anything is decoded, so a refused instruction leaves d and the
  // flag use untouched.
  const unsigned op = (in.op[1] >> 3) & 7u;
  if (op == 0) return decodeModRm<T>(in, d, unaryForm<T, Unary::Inc>());
  if (op == 1) return decodeModRm<T>(in, d, unaryForm<T, Unary::Dec>());
  return false;
}

// The product goes to the accumulator, so a memory operand is just read and the form reports no
// store.
template <typename T, bool Signed>
ModRmForm multiplyForm() {
  return {kForms<Multiply<T, Signed>>,
          &kForms<Multiply<T, Signed, Computed::None>>,
          0,
          flag::ARITHMETIC,
          false,
          0,
          false,
          kCarryOnly<Multiply<T, Signed, Computed::Carry>>};
}

// F6h, F7h: TEST, NOT, NEG, MUL, IMUL; the divisions (which may raise the divide error)
// are interpreted.
template <typename T>
bool decodeUnaryGroup(const DecodeInput& in, Decoded& d) {
  switch ((in.op[1] >> 3) & 7u) {
    // Reg fields 0 and 1 both decode as TEST. It is the one operation of the group with an
    // immediate, of the operand's size, so the instruction's length depends on the reg field.
    case 0:
    case 1:
      return decodeModRm<T>(
          in, d,
          {kForms<Test<T, true>>, &kForms<Test<T, true, Computed::None>>, 0, flag::ARITHMETIC,
           false, kImmBytes<T>, false, kCarryOnly<Test<T, true, Computed::Carry>>, true});
    case 2:
      return decodeModRm<T>(in, d, unaryForm<T, Unary::Not>());
    case 3:
      return decodeModRm<T>(in, d, unaryForm<T, Unary::Neg>());
    case 4:
      return decodeModRm<T>(in, d, multiplyForm<T, false>());
    case 5:
      return decodeModRm<T>(in, d, multiplyForm<T, true>());
    default:
      return false;
  }
}

// Row is both the operation's number and the upper bits of its opcodes: row 5, SUB, fills 28h to
// 2Dh. The last two opcodes of each row are not ALU operations and their entries are left alone.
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
  // Expands to one installRow call for each of the eight operations, as the row must be a
  // compile-time constant.
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installRow<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 8>{});
  for (unsigned op = 0x40; op < 0x50; ++op) t[op] = decodeIncDecRegister;
  t[0x80] = decodeAluGroup<uint8_t, false>;
  t[0x81] = decodeAluGroup<uint16_t, false>;
  // 82h decodes exactly as 80h does, a byte operation with a byte immediate.
  t[0x82] = decodeAluGroup<uint8_t, false>;
  // 83h pairs a word operand with a single immediate byte, sign-extended, so it is one byte
  // shorter than the same operation under 81h.
  t[0x83] = decodeAluGroup<uint16_t, true>;
  t[0x84] = decodeTestRm<uint8_t>;
  t[0x85] = decodeTestRm<uint16_t>;
  t[0xA8] = decodeTestAcc<uint8_t>;
  t[0xA9] = decodeTestAcc<uint16_t>;
  installDecodedShifts(t);
  t[0xF6] = decodeUnaryGroup<uint8_t>;
  t[0xF7] = decodeUnaryGroup<uint16_t>;
  t[0xFE] = decodeIncDecGroup<uint8_t>;
  t[0xFF] = decodeIncDecGroup<uint16_t>;
}

}  // namespace rts86::host
