// The handlers of fused instruction pairs (see DecodedFusion.h). Each does what the two
// entries' own handlers do one after the other, every flag the first computes included,
// and goes on as the second's handler goes on. Where the first stores into decoded code,
// or its store wraps, it leaves through the path the first's own handler takes, which
// then runs the second's own handler (or ends the block after the first).

#include <cstring>

#include "host/cpu/DecodedFusedJump.h"
#include "host/cpu/DecodedFusion.h"
#include "host/cpu/DecodedStores.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace {

// ---- The stack pairs ----------------------------------------------------------------

using fused::jumpTarget;

// PUSH BP; MOV BP, SP.
uint16_t pushFrame(CpuCore& c, const Decoded& d, uint32_t ip) {
  uint16_t& sp = reg16(c, REG_SP);
  const uint16_t bp = reg16(c, REG_BP);
  const auto top = static_cast<uint16_t>(sp - 2);
  sp = top;
  const uint32_t base = segBase(c, SEG_SS);
  const uint32_t at = base + top;
  if (top == 0xFFFF || at >= AddressSpace::kMask) [[unlikely]] {
    return storeWrappedAndProceed(c, d, ip, base, top, bp);
  }
  std::memcpy(c.mem + at, &bp, 2);
  uint16_t marks;
  std::memcpy(&marks, c.codeMap + at, 2);
  if (marks != 0) [[unlikely]] {
    return proceedAfterCodeStore(c, d, ip, at, 2);
  }
  reg16(c, REG_BP) = top;
  return proceed<false>(c, (&d)[1], ip);
}

// POP BP; RET or RET n: both words read at once where they wrap nowhere.
uint16_t popFrameReturn(CpuCore& c, const Decoded& d, uint32_t) {
  const Decoded& ret = (&d)[1];
  uint16_t& sp = reg16(c, REG_SP);
  const uint16_t top = sp;
  const uint32_t base = segBase(c, SEG_SS);
  const uint32_t at = base + top;
  uint16_t bp;
  uint16_t to;
  if (top <= 0x10000 - 4 && at + 4 <= AddressSpace::kSize) [[likely]] {
    uint32_t words;
    std::memcpy(&words, c.mem + at, 4);
    bp = static_cast<uint16_t>(words);
    to = static_cast<uint16_t>(words >> 16);
  } else {
    bp = load16(c, base, top);
    to = load16(c, base, static_cast<uint16_t>(top + 2));
  }
  reg16(c, REG_BP) = bp;
  sp = static_cast<uint16_t>(top + 4 + ret.imm);
  return transferThrough(c, c.code.popReturnLink(), to, c.budget);
}

// PUSH of register R (or of the immediate); CALL near: the two words stored at once
// where they wrap nowhere and reach no decoded code; otherwise the PUSH as its own
// handler does it, and then the CALL's own handler.
template <unsigned R>
uint16_t pushCall(CpuCore& c, const Decoded& d, uint32_t ip) {
  const uint16_t v = R == kPushedImmediate ? d.imm : reg16(c, R);
  const Decoded& call = (&d)[1];
  uint16_t& sp = reg16(c, REG_SP);
  const uint16_t top = sp;
  const uint32_t at = segBase(c, SEG_SS) + top - 4u;
  if (top >= 4 && at + 4 <= AddressSpace::kSize) [[likely]] {
    uint32_t marks;
    std::memcpy(&marks, c.codeMap + at, 4);
    if (marks == 0) [[likely]] {
      const uint32_t words = next(call, ip) | (uint32_t{v} << 16);
      std::memcpy(c.mem + at, &words, 4);
      sp = static_cast<uint16_t>(top - 4);
      c.code.pushReturnLink(linksAfter(call).to[1]);
      return transferTo(c, call, jumpTarget(call, ip), 0);
    }
  }
  return pushAndProceed(c, d, ip, v);
}

constexpr std::array<DecodedFn, 9> kPushCalls{pushCall<0>, pushCall<1>, pushCall<2>,
                                              pushCall<3>, nullptr,     pushCall<5>,
                                              pushCall<6>, pushCall<7>, pushCall<kPushedImmediate>};

}  // namespace

DecodedFn aluJumpHandler(const AluJumpForm& f) {
  using namespace fused;
  unsigned place = 0;
  while (place < kFusedPlaces && kFusedPlace[place] != f.place) ++place;
  if (place == kFusedPlaces) return nullptr;
  for (const auto groups : {registerAluJumps(), memoryAluJumps()}) {
    for (const AluJumpGroup& g : groups) {
      if (g.op == f.op && g.shape == f.shape && g.word == f.word && g.form == f.form) {
        return (*g.jumps)[f.condition * kFusedPlaces + place];
      }
    }
  }
  return nullptr;
}

DecodedFn pushFrameHandler() {
  return pushFrame;
}

DecodedFn popFrameReturnHandler() {
  return popFrameReturn;
}

DecodedFn pushCallHandler(unsigned r) {
  return r < kPushCalls.size() ? kPushCalls[r] : nullptr;
}

}  // namespace rts86::host
