// Decoded handlers of the shift groups D0h-D3h, C0h and C1h. Where the count is known at
// decode time and is not 0 (by 1, by an immediate) each operation has handlers of its
// own, which declare the flags they set: a rotate CF and OF, a shift all six. By CL (or
// by an immediate 0) one handler serves every operation, which as far as liveness is
// concerned reads every flag and sets none for certain (a count of 0 changes nothing).
// Each computes exactly what the interpreter computes (ShiftOps.cpp).

#include "host/cpu/DecodedAluForms.h"
#include "host/cpu/ShiftRotate.h"

namespace rts86::host {
namespace {

enum class CountFrom : uint8_t { One, Cl, Immediate };

template <CountFrom From>
RTS86_ALWAYS_INLINE unsigned countOf(CpuCore& c, const Decoded& d) {
  if constexpr (From == CountFrom::One) return 1;
  if constexpr (From == CountFrom::Cl) return reg8(c, REG_CX);
  if constexpr (From == CountFrom::Immediate) return d.imm;
}

// Any operation (the reg field) by any count, 0 included.
template <typename T, CountFrom From>
struct Shift {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    const unsigned count = countOf<From>(c, d);
    modifyOperand<Form, T>(c, d, [&](T v) { return shiftRotate<T>(c, d.reg, v, count); });
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

// Operation Op by a count known not to be 0, with the flags Out.
template <typename T, ShiftOp Op, CountFrom From, Computed Out>
struct ShiftBy {
  template <unsigned Form>
  static uint16_t run(CpuCore& c, const Decoded& d, uint32_t ip) {
    const unsigned count = countOf<From>(c, d);
    modifyOperand<Form, T>(c, d, [&](T v) { return shiftBy<Op, T, Out>(c, v, count); });
    return proceed<Form != kRegisterForm>(c, d, ip);
  }
};

struct ShiftForms {
  FormTable all;
  FormTable quiet;
  DecodedFn carryOnly;  // the register form
  uint16_t reads;
  uint16_t writes;
};

template <typename T, CountFrom From, ShiftOp Op>
constexpr ShiftForms shiftForms() {
  constexpr bool throughCarry = Op == ShiftOp::Rcl || Op == ShiftOp::Rcr;
  return {kForms<ShiftBy<T, Op, From, Computed::All>>, kForms<ShiftBy<T, Op, From, Computed::None>>,
          &ShiftBy<T, Op, From, Computed::Carry>::template run<kRegisterForm>,
          throughCarry ? flag::CF : uint16_t{0},
          isRotate(Op) ? static_cast<uint16_t>(flag::CF | flag::OF) : flag::ARITHMETIC};
}

// By the reg field; /6 runs as SHL, which it is.
template <typename T, CountFrom From>
inline constexpr std::array<ShiftForms, 8> kShiftForms = {
    shiftForms<T, From, ShiftOp::Rol>(), shiftForms<T, From, ShiftOp::Ror>(),
    shiftForms<T, From, ShiftOp::Rcl>(), shiftForms<T, From, ShiftOp::Rcr>(),
    shiftForms<T, From, ShiftOp::Shl>(), shiftForms<T, From, ShiftOp::Shr>(),
    shiftForms<T, From, ShiftOp::Shl>(), shiftForms<T, From, ShiftOp::Sar>()};

template <typename T, CountFrom From>
bool decodeShift(const DecodeInput& in, Decoded& d) {
  constexpr unsigned immBytes = From == CountFrom::Immediate ? 1 : 0;
  bool countKnown = From == CountFrom::One;
  if constexpr (From == CountFrom::Immediate) {
    countKnown = in.op[1 + parseModRm(in.op + 1, in.segment).bytes] != 0;
  }
  if (!countKnown) {
    return decodeModRm<T>(in, d,
                          {kForms<Shift<T, From>>, nullptr, flag::ARITHMETIC, 0, true, immBytes});
  }
  const ShiftForms& f = kShiftForms<T, From>[(in.op[1] >> 3) & 7u];
  return decodeModRm<T>(in, d,
                        {f.all, &f.quiet, f.reads, f.writes, true, immBytes, false, f.carryOnly});
}

}  // namespace

void installDecodedShifts(DecoderTable& t) {
  t[0xD0] = decodeShift<uint8_t, CountFrom::One>;
  t[0xD1] = decodeShift<uint16_t, CountFrom::One>;
  t[0xD2] = decodeShift<uint8_t, CountFrom::Cl>;
  t[0xD3] = decodeShift<uint16_t, CountFrom::Cl>;
  t[0xC0] = decodeShift<uint8_t, CountFrom::Immediate>;
  t[0xC1] = decodeShift<uint16_t, CountFrom::Immediate>;
}

}  // namespace rts86::host
