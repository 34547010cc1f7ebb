#pragma once
// What the decoders of the ALU and shift instructions share: an instruction of a ModR/M
// operand decoded with the handlers of its forms and its flag use.

#include <array>

#include "host/cpu/DecodedOperands.h"
#include "host/cpu/Flags.h"

namespace rts86::host {

using FormTable = std::array<DecodedFn, kFormCount>;

// OR, AND and XOR, which clear CF.
constexpr bool isLogic(AluOp op) {
  return op == AluOp::Or || op == AluOp::And || op == AluOp::Xor;
}

// The result of an ALU operation, with the flags Out.
template <AluOp Op, typename T, Computed Out>
RTS86_ALWAYS_INLINE T alu(CpuCore& c, T a, T b) {
  if constexpr (Out == Computed::All) {
    return aluCompute<Op, T>(c, a, b);
  } else {
    const uint32_t cf = c.arith & flag::CF;
    uint32_t wide = 0;
    if constexpr (Op == AluOp::Add) wide = uint32_t{a} + b;
    if constexpr (Op == AluOp::Or) wide = uint32_t{a} | b;
    if constexpr (Op == AluOp::Adc) wide = uint32_t{a} + b + cf;
    if constexpr (Op == AluOp::Sbb) wide = uint32_t{a} - b - cf;
    if constexpr (Op == AluOp::And) wide = uint32_t{a} & b;
    if constexpr (Op == AluOp::Sub || Op == AluOp::Cmp) wide = uint32_t{a} - b;
    if constexpr (Op == AluOp::Xor) wide = uint32_t{a} ^ b;
    // The carry out of the top bit; the logic operations clear CF.
    if constexpr (Out == Computed::Carry) {
      setArith(c, isLogic(Op) ? uint16_t{0} : static_cast<uint16_t>((wide >> kBits<T>)&1u));
    }
    return static_cast<T>(wide);
  }
}

// An instruction of ModR/M operand, `immBytes` of immediate after it (taken into d.imm,
// a byte sign-extended when `signExtend`), the handler of its form from `forms`, and its
// flag use: it reads `reads`, sets `writes`, has `quiet` forms without the flags (or
// none) and a `carryOnly` register form computing CF alone (or none), stores when its
// operand is in memory and `storesMemory`, and `clearsCarry` and `withoutCarry` as FlagUse
// says.
struct ModRmForm {
  const FormTable& forms;
  const FormTable* quiet = nullptr;
  uint16_t reads = 0;
  uint16_t writes = flag::ARITHMETIC;
  bool storesMemory = true;
  unsigned immBytes = 0;
  bool signExtend = false;
  DecodedFn carryOnly = nullptr;
  bool clearsCarry = false;
  FamilyDecoder withoutCarry = nullptr;
};

// Replaces the rm operand of form Form with `compute` of it (a read-modify-write).
template <unsigned Form, typename T, typename Compute>
RTS86_ALWAYS_INLINE void modifyOperand(CpuCore& c, const Decoded& d, Compute compute) {
  if constexpr (Form == kRegisterForm) {
    T& r = operandReg<T>(c, d.rm);
    r = compute(r);
  } else {
    const Place p = place<Form>(c, d);
    store<T>(c, p, compute(load<T>(c, p)));
  }
}

// T: the operand's type (see operandField).
template <typename T>
bool decodeModRm(const DecodeInput& in, Decoded& d, const ModRmForm& f) {
  const ModRmOperand m = parseModRm(in.op + 1, in.segment);
  takeOperand<T>(d, m);
  const uint8_t* imm = in.op + 1 + m.bytes;
  if (f.immBytes == 1) d.imm = f.signExtend ? signedByte(imm[0]) : imm[0];
  if (f.immBytes == 2) d.imm = word(imm);
  d.fn = f.forms[m.form];
  d.end = static_cast<uint8_t>(in.prefixBytes + 1 + m.bytes + f.immBytes);
  const bool inRegister = m.form == kRegisterForm;
  *in.use = FlagUse{f.reads,
                    f.writes,
                    f.storesMemory && !inRegister,
                    f.quiet != nullptr ? (*f.quiet)[m.form] : nullptr,
                    inRegister ? f.carryOnly : nullptr,
                    f.clearsCarry,
                    f.withoutCarry};
  return true;
}

// D0h-D3h, C0h, C1h; DecodedShiftOps.cpp.
void installDecodedShifts(DecoderTable& t);

}  // namespace rts86::host
