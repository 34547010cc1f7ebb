#pragma once
// The handlers of an operation fused with the conditional jump after it, shared by the
// files that instantiate them (DecodedFusedJumps.cpp: register operands,
// DecodedFusedMemoryJumps.cpp: memory operands): each family of an operation, its
// operand shape, size and form has a table of handlers by condition and place.

#include <array>
#include <span>
#include <utility>

#include "host/cpu/Conditions.h"
#include "host/cpu/DecodedFusion.h"
#include "host/cpu/Flags.h"

namespace rts86::host::fused {

RTS86_ALWAYS_INLINE uint16_t jumpTarget(const Decoded& j, uint32_t ip) {
  return static_cast<uint16_t>(next(j, ip) + j.imm);
}

// The conditional jump `j` (condition N, in place P) as its own handler goes on: inside
// its block, a side exit or a transfer back to the block's start. (A jump is its block's
// last entry only where the block's limits cut it there: such pairs are not fused.)
// A side exit taken, out of line: the common path of the handler then needs no registers
// kept for it.
__attribute__((noinline)) inline uint16_t takeSideExit(CpuCore& c, const Decoded& j, uint32_t ip) {
  return sideExitTo(c, j, jumpTarget(j, ip));
}

// `flags`: the arithmetic flags as they stand (so that they need not be read back).
template <unsigned N, JumpPlace P>
RTS86_ALWAYS_INLINE uint16_t conditionalJump(CpuCore& c, const Decoded& j, uint32_t ip,
                                             uint16_t flags) {
  static_assert(P == JumpPlace::Inside || P == JumpPlace::InsideLoopingBack ||
                P == JumpPlace::InsideToEpilogue);
  if (conditionOn<N>(flags)) {
    if constexpr (P == JumpPlace::Inside) return takeSideExit(c, j, ip);
    if constexpr (P == JumpPlace::InsideToEpilogue) return takeSideExitToEpilogue(c, j, ip);
    return loopBack(c, j, ip);
  }
  return proceed<false>(c, j, ip);
}

// The operation Op of shape S on its operands of form Form, every flag computed, as the
// ALU, TEST, INC and DEC handlers compute them; returns the flags. Only CMP and TEST,
// which store nothing, have a memory destination.
template <FusedAlu Op, typename T, AluShape S, unsigned Form>
RTS86_ALWAYS_INLINE uint16_t aluWithFlags(CpuCore& c, const Decoded& d) {
  constexpr bool writes = Op != FusedAlu::Cmp && Op != FusedAlu::Test;
  static_assert(!writes || Form == kRegisterForm || S == AluShape::RegRm);
  if constexpr (S == AluShape::Unary) {
    T& r = operandReg<T>(c, d.rm);
    const T v = Op == FusedAlu::Inc ? incFlags<T>(c, r) : decFlags<T>(c, r);
    // Taken before the register is written, which the compiler cannot tell from them.
    const uint16_t flags = c.arith;
    r = v;
    return flags;
  } else {
    T a;
    T b;
    if constexpr (S == AluShape::RegRm) {
      a = operandReg<T>(c, d.reg);
      b = readOperand<Form, T>(c, d);
    } else {
      a = readOperand<Form, T>(c, d);
      b = S == AluShape::RmImm ? static_cast<T>(d.imm) : operandReg<T>(c, d.reg);
    }
    T r;
    if constexpr (Op == FusedAlu::Add) r = addFlags<T, false>(c, a, b, 0);
    if constexpr (Op == FusedAlu::Or) r = logicFlags<T>(c, static_cast<T>(a | b));
    if constexpr (Op == FusedAlu::And || Op == FusedAlu::Test) {
      r = logicFlags<T>(c, static_cast<T>(a & b));
    }
    if constexpr (Op == FusedAlu::Sub || Op == FusedAlu::Cmp) r = subFlags<T, false>(c, a, b, 0);
    if constexpr (Op == FusedAlu::Xor) r = logicFlags<T>(c, static_cast<T>(a ^ b));
    const uint16_t flags = c.arith;
    if constexpr (writes) {
      if constexpr (S == AluShape::RegRm) {
        operandReg<T>(c, d.reg) = r;
      } else {
        operandReg<T>(c, d.rm) = r;
      }
    }
    return flags;
  }
}

template <FusedAlu Op, typename T, AluShape S, unsigned Form, unsigned N, JumpPlace P>
uint16_t aluJump(CpuCore& c, const Decoded& d, uint32_t ip) {
  const uint16_t flags = aluWithFlags<Op, T, S, Form>(c, d);
  return conditionalJump<N, P>(c, (&d)[1], ip, flags);
}

// The places fused: inside the block (JumpPlace 1, 3 and 4).
constexpr unsigned kFusedPlaces = 3;
constexpr JumpPlace kFusedPlace[kFusedPlaces] = {JumpPlace::Inside, JumpPlace::InsideLoopingBack,
                                                 JumpPlace::InsideToEpilogue};
constexpr unsigned kAluJumpVariants = 16 * kFusedPlaces;  // condition * kFusedPlaces + place
using AluJumpTable = std::array<DecodedFn, kAluJumpVariants>;

template <FusedAlu Op, typename T, AluShape S, unsigned Form>
constexpr AluJumpTable makeAluJumps() {
  return []<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    return AluJumpTable{
        &aluJump<Op, T, S, Form, I / kFusedPlaces, kFusedPlace[I % kFusedPlaces]>...};
  }
  (std::make_integer_sequence<unsigned, kAluJumpVariants>{});
}
template <FusedAlu Op, typename T, AluShape S, unsigned Form>
constexpr AluJumpTable kAluJumps = makeAluJumps<Op, T, S, Form>();

// The operations and operand forms fused with a conditional jump: a family.
struct AluJumpGroup {
  FusedAlu op;
  AluShape shape;
  bool word;
  unsigned form;
  const AluJumpTable* jumps;
};
template <FusedAlu Op, AluShape S, typename T, unsigned Form = kRegisterForm>
constexpr AluJumpGroup group() {
  return {Op, S, sizeof(T) == 2, Form, &kAluJumps<Op, T, S, Form>};
}

// The families each file instantiates.
std::span<const AluJumpGroup> registerAluJumps();
std::span<const AluJumpGroup> memoryAluJumps();

}  // namespace rts86::host::fused
