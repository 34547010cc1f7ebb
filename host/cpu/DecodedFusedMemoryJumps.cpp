// Compares of memory operands fused with the conditional jump after them (see
// DecodedFusedJump.h): the frame's variables, direct addresses, [BX+d].

#include "host/cpu/DecodedFusedJump.h"

namespace rts86::host::fused {
namespace {

using A = FusedAlu;
using S = AluShape;
constexpr unsigned kBp = 7;  // [BP+d]
constexpr unsigned kBx = 8;  // [BX+d]

constexpr AluJumpGroup kGroups[] = {
    group<A::Cmp, S::RmImm, uint16_t, kBp>(),
    group<A::Cmp, S::RmImm, uint16_t, kDirectForm>(),
    group<A::Cmp, S::RmImm, uint16_t, kBx>(),
    group<A::Cmp, S::RmImm, uint8_t, kBp>(),
    group<A::Cmp, S::RmImm, uint8_t, kDirectForm>(),
    group<A::Cmp, S::RmImm, uint8_t, kBx>(),
    group<A::Cmp, S::RegRm, uint16_t, kBp>(),
    group<A::Cmp, S::RegRm, uint16_t, kDirectForm>(),
    group<A::Cmp, S::RmReg, uint16_t, kBp>(),
    group<A::Cmp, S::RmReg, uint16_t, kDirectForm>(),
    group<A::Test, S::RmImm, uint8_t, kBp>(),
    group<A::Test, S::RmImm, uint8_t, kDirectForm>(),
};

}  // namespace

std::span<const AluJumpGroup> memoryAluJumps() {
  return kGroups;
}

}  // namespace rts86::host::fused
