// Operations on registers fused with the conditional jump after them (see
// DecodedFusedJump.h).

#include "host/cpu/DecodedFusedJump.h"

namespace rts86::host::fused {
namespace {

using A = FusedAlu;
using S = AluShape;

constexpr AluJumpGroup kGroups[] = {
    // Word registers: every operation, with an immediate or a register.
    group<A::Cmp, S::RmImm, uint16_t>(),
    group<A::Cmp, S::RmReg, uint16_t>(),
    group<A::Cmp, S::RegRm, uint16_t>(),
    group<A::Test, S::RmReg, uint16_t>(),
    group<A::Test, S::RmImm, uint16_t>(),
    group<A::Or, S::RmReg, uint16_t>(),
    group<A::Or, S::RegRm, uint16_t>(),
    group<A::And, S::RmImm, uint16_t>(),
    group<A::And, S::RmReg, uint16_t>(),
    group<A::Sub, S::RmImm, uint16_t>(),
    group<A::Sub, S::RmReg, uint16_t>(),
    group<A::Sub, S::RegRm, uint16_t>(),
    group<A::Add, S::RmImm, uint16_t>(),
    group<A::Add, S::RmReg, uint16_t>(),
    group<A::Add, S::RegRm, uint16_t>(),
    group<A::Xor, S::RmReg, uint16_t>(),
    group<A::Inc, S::Unary, uint16_t>(),
    group<A::Dec, S::Unary, uint16_t>(),
    // Byte registers: the compares and bit tests, and the counts.
    group<A::Cmp, S::RmImm, uint8_t>(),
    group<A::Cmp, S::RmReg, uint8_t>(),
    group<A::Cmp, S::RegRm, uint8_t>(),
    group<A::Test, S::RmImm, uint8_t>(),
    group<A::Test, S::RmReg, uint8_t>(),
    group<A::Or, S::RmReg, uint8_t>(),
    group<A::And, S::RmImm, uint8_t>(),
    group<A::Inc, S::Unary, uint8_t>(),
    group<A::Dec, S::Unary, uint8_t>(),
};

}  // namespace

std::span<const AluJumpGroup> registerAluJumps() {
  return kGroups;
}

}  // namespace rts86::host::fused
