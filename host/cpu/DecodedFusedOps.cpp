// The handlers of fused instruction pairs (see DecodedFusion.h). Each does what the two
// entries' own handlers do one after the other, every flag the first computes included,
// and goes on as the second's handler goes on. Where the first stores into decoded code,
// or its store wraps, it leaves through the path the first's own handler takes, which
// then runs the second's own handler (or ends the block after the first).

#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "host/cpu/DecodedAluForms.h"
#include "host/cpu/DecodedFusedJump.h"
#include "host/cpu/DecodedFusion.h"
#include "host/cpu/DecodedStores.h"
#include "host/cpu/Flags.h"

namespace rts86::host {
namespace {

// ---- The stack pairs ----------------------------------------------------------------

using fused::jumpTarget;

// PUSH BP; MOV BP, SP; and with `Load`, MOV r16, [BP+d] after them, its offset taken from
// the new BP as the push left it (not read back from the register file).
template <bool Load>
uint16_t pushFrame(CpuCore& c, const Decoded& d, uint32_t ip) {
  const uint32_t pair = spMovedBy<-2>(stackPair(c.regs));
  const uint16_t bp = bpOf(pair);
  const uint16_t top = spOf(pair);
  const Place stack = placeIn(c, SEG_SS, top);
  // The ways out after the PUSH alone take SP from it (read again, so that the common
  // path keeps no register for the word).
  if (!wordInOnePiece(stack)) [[unlikely]] {
    setStackPair(c.regs, spMovedBy<-2>(stackPair(c.regs)));
    return storeWrappedAndProceed(c, d, ip, baseOf(c, stack), top, bp);
  }
  uint8_t* const at = wordAt(stack);
  std::memcpy(at, &bp, 2);
  uint16_t marks;
  std::memcpy(&marks, marksOf(at), 2);
  if (marks != 0) [[unlikely]] {
    setStackPair(c.regs, spMovedBy<-2>(stackPair(c.regs)));
    return proceedAfterCodeStore(c, d, ip, linearOf(c, at), 2);
  }
  setStackPair(c.regs, stackPairOf(top, top));
  if constexpr (Load) {
    const Decoded& load = (&d)[2];
    // SS as the push found it (not read again after the store).
    const Place from{stack.start, stack.wordLimit, static_cast<uint16_t>(top + load.disp)};
    reg16(c, load.reg) = load16(c, from);
    return proceed<false>(c, load, ip);
  }
  return proceed<false>(c, (&d)[1], ip);
}

// POP BP; RET `release` with the words popped: BP, then the return address.
RTS86_ALWAYS_INLINE uint16_t frameReturned(CpuCore& c, uint16_t release, uint16_t top, uint16_t bp,
                                           uint16_t to) {
  setStackPair(c.regs, stackPairOf(static_cast<uint16_t>(top + 4 + release), bp));
  return transferThrough<false>(c, c.code.returnLink(static_cast<uint16_t>(top + 2)), to, c.budget);
}
// The words wrap inside SS or at 1 MiB: read with the wrap, out of line (a tail call, so
// that the common path keeps no registers for it).
__attribute__((noinline)) uint16_t popFrameReturnWrapped(CpuCore& c, uint16_t release,
                                                         uint16_t top) {
  const uint32_t base = segBase(c, SEG_SS);
  return frameReturned(c, release, top, load16(c, base, top),
                       load16(c, base, static_cast<uint16_t>(top + 2)));
}
// POP BP; RET `release`: both words read in place where they wrap nowhere, one by one.
// The words were most often stored a few instructions before, by the push of BP and by
// the CALL; one read across the two stores could not take their values on the way and
// would wait until they reach the cache (the empty asm keeps the compiler from merging
// the two).
RTS86_ALWAYS_INLINE uint16_t popFrameAndReturn(CpuCore& c, uint16_t release) {
  const uint16_t top = spOf(stackPair(c.regs));
  if (!inOnePiece(c, SEG_SS, top, 4)) [[unlikely]] {
    return popFrameReturnWrapped(c, release, top);
  }
  const uint8_t* const at = c.segStarts[SEG_SS] + top;
  uint16_t bp;
  uint16_t to;
  std::memcpy(&bp, at, 2);
  asm("" : "+r"(bp));
  std::memcpy(&to, at + 2, 2);
  return frameReturned(c, release, top, bp, to);
}
uint16_t popFrameReturn(CpuCore& c, const Decoded& d, uint32_t) {
  return popFrameAndReturn(c, (&d)[1].imm);
}

// PUSH of register R (or of the immediate); CALL near: the two words stored with one look
// at the code map where they wrap nowhere and reach no decoded code; otherwise the PUSH as
// its own handler does it, and then the CALL's own handler. `Back`: the CALL goes to its
// own block's start, as a loop back does.
template <unsigned R, bool Back>
uint16_t pushCall(CpuCore& c, const Decoded& d, uint32_t ip) {
  const uint16_t v = R == kPushedImmediate ? d.imm : reg16(c, R);
  const Decoded& call = (&d)[1];
  // SP as it will be, with BP: its low half the return address's offset.
  const uint32_t pair = spMovedBy<-4>(stackPair(c.regs));
  const uint16_t returnAt = spOf(pair);
  if (inOnePiece(c, SEG_SS, returnAt, 4)) [[likely]] {
    uint8_t* const at = c.segStarts[SEG_SS] + returnAt;
    uint32_t marks;
    std::memcpy(&marks, marksOf(at), 4);
    if (marks == 0) [[likely]] {
      // Both taken before the store, which could otherwise be taken to change the entry.
      uint16_t back = next(call, ip);
      const uint16_t to = Back ? static_cast<uint16_t>(ip) : jumpTarget(call, ip);
      std::memcpy(at + 2, &v, 2);
      asm("" : "+r"(back));  // stored word by word, as every later read takes them
      std::memcpy(at, &back, 2);
      setStackPair(c.regs, pair);
      BlockLinks& links = linksAfter(call);
      c.code.keepReturnLink(returnAt, links.to[1]);
      // The stores reached no decoded code: no attention bits to look at.
      if constexpr (Back) return loopBack(c, call, ip);
      return transferThrough<false>(c, links.to[0], to, c.budget);
    }
  }
  return pushAndProceedOutOfLine(c, d, ip, v);
}

// ---- The carry chain ---------------------------------------------------------------

// The destination and the source of an operation of shape S on registers.
template <typename T, AluShape S>
RTS86_ALWAYS_INLINE T& destination(CpuCore& c, const Decoded& d) {
  return operandReg<T>(c, S == AluShape::RegRm ? d.reg : d.rm);
}
template <typename T, AluShape S>
RTS86_ALWAYS_INLINE T source(CpuCore& c, const Decoded& d) {
  if constexpr (S == AluShape::RmImm) return static_cast<T>(d.imm);
  return operandReg<T>(c, S == AluShape::RegRm ? d.rm : d.reg);
}

// ADD then ADC (or SUB then SBB, Subtract): the first's carry, which it stores alone as
// its carry-only handler does, taken into the second at once.
template <bool Subtract, typename T, AluShape First, AluShape Second, Computed Out>
uint16_t carryChain(CpuCore& c, const Decoded& d, uint32_t ip) {
  const Decoded& e = (&d)[1];
  T& a = destination<T, First>(c, d);
  const T b = source<T, First>(c, d);
  const uint32_t wide = Subtract ? uint32_t{a} - b : uint32_t{a} + b;
  const uint32_t carry = (wide >> kBits<T>)&1u;
  a = static_cast<T>(wide);
  T& x = destination<T, Second>(c, e);
  const T y = source<T, Second>(c, e);
  if constexpr (Out == Computed::All) {
    x = Subtract ? subFlags<T>(c, x, y, carry) : addFlags<T>(c, x, y, carry);
  } else {
    const uint32_t w = Subtract ? uint32_t{x} - y - carry : uint32_t{x} + y + carry;
    // Without its flags the second leaves the first's.
    setArith(c, static_cast<uint16_t>(Out == Computed::Carry ? (w >> kBits<T>)&1u : carry));
    x = static_cast<T>(w);
  }
  return proceed<false>(c, e, ip);
}

constexpr unsigned kShapes = 3;  // RmImm, RmReg, RegRm
constexpr unsigned kOuts = 3;    // All, None, Carry
constexpr unsigned kChainVariants = 2 * 2 * kShapes * kShapes * kOuts;
// Indexed by subtract, word, first shape, second shape, the second's flags.
constexpr unsigned chainIndex(bool subtract, bool word, AluShape first, AluShape second,
                              Computed out) {
  return (((static_cast<unsigned>(subtract) * 2 + static_cast<unsigned>(word)) * kShapes +
           static_cast<unsigned>(first)) *
              kShapes +
          static_cast<unsigned>(second)) *
             kOuts +
         static_cast<unsigned>(out);
}
constexpr std::array<DecodedFn, kChainVariants> kCarryChains =
    []<unsigned... I>(std::integer_sequence<unsigned, I...>) {
  return std::array<DecodedFn, kChainVariants>{
      &carryChain<(I / (2 * kShapes * kShapes * kOuts)) != 0,
                  std::conditional_t<(I / (kShapes * kShapes * kOuts) % 2) != 0, uint16_t, uint8_t>,
                  static_cast<AluShape>(I / (kShapes * kOuts) % kShapes),
                  static_cast<AluShape>(I / kOuts % kShapes), static_cast<Computed>(I % kOuts)>...};
}
(std::make_integer_sequence<unsigned, kChainVariants>{});

// ---- A load and an operation --------------------------------------------------------

// MOV reg16, [memory] of form Form, then operation Op of shape S on word registers with
// the flags Out, as the MOV's and the operation's own handlers do them. `OnLoaded`: the
// operation's destination is the register loaded, taken as loaded (not read back from the
// register file, which would wait for the store).
template <unsigned Form, AluOp Op, AluShape S, Computed Out, bool OnLoaded>
uint16_t loadThenAlu(CpuCore& c, const Decoded& d, uint32_t ip) {
  const uint16_t loaded = readOperand<Form, uint16_t>(c, d);
  operandReg<uint16_t>(c, d.reg) = loaded;
  const Decoded& e = (&d)[1];
  uint16_t& a = destination<uint16_t, S>(c, e);
  const uint16_t r = alu<Op, uint16_t, Out>(c, OnLoaded ? loaded : a, source<uint16_t, S>(c, e));
  if constexpr (Op != AluOp::Cmp) a = r;
  return proceed<false>(c, e, ip);
}

constexpr unsigned kLoadForms[] = {7, kDirectForm};  // [BP+d], direct
// The operations of the ALU rows that a load or a pop is fused with.
constexpr AluOp kRowOps[] = {AluOp::Add, AluOp::Or, AluOp::And, AluOp::Sub, AluOp::Xor, AluOp::Cmp};
// The index in kRowOps of the operation encoded `op`; std::size(kRowOps) for none.
constexpr unsigned rowOpIndex(unsigned op) {
  unsigned i = 0;
  while (i < std::size(kRowOps) && static_cast<unsigned>(kRowOps[i]) != op) ++i;
  return i;
}
constexpr unsigned kLoadVariants = 2 * 6 * kShapes * kOuts;
constexpr std::array<DecodedFn, kLoadVariants> kLoadAlus =
    []<unsigned... I>(std::integer_sequence<unsigned, I...>) {
  return std::array<DecodedFn, kLoadVariants>{
      &loadThenAlu<kLoadForms[I / (6 * kShapes * kOuts)], kRowOps[I / (kShapes * kOuts) % 6],
                   static_cast<AluShape>(I / kOuts % kShapes), static_cast<Computed>(I % kOuts),
                   false>...};
}
(std::make_integer_sequence<unsigned, kLoadVariants>{});
// The immediate's operations on the register loaded: indexed by form, operation, flags.
constexpr unsigned kOnLoadedVariants = 2 * 6 * kOuts;
constexpr std::array<DecodedFn, kOnLoadedVariants> kLoadAlusOnLoaded =
    []<unsigned... I>(std::integer_sequence<unsigned, I...>) {
  return std::array<DecodedFn, kOnLoadedVariants>{
      &loadThenAlu<kLoadForms[I / (6 * kOuts)], kRowOps[I / kOuts % 6], AluShape::RmImm,
                   static_cast<Computed>(I % kOuts), true>...};
}
(std::make_integer_sequence<unsigned, kOnLoadedVariants>{});

// ---- A pop and an operation ---------------------------------------------------------

// POP r16, then operation Op of shape S on word registers whose source is the register
// popped, with the flags Out: the source taken as popped (not read back from the register
// file, which would wait for the store). Compiled expressions pop an operand so.
template <AluOp Op, AluShape S, Computed Out>
uint16_t popThenAlu(CpuCore& c, const Decoded& d, uint32_t ip) {
  const Decoded& e = (&d)[1];
  const uint16_t popped = pop16(c);
  operandReg<uint16_t>(c, S == AluShape::RegRm ? e.rm : e.reg) = popped;
  uint16_t& a = destination<uint16_t, S>(c, e);
  const uint16_t r = alu<Op, uint16_t, Out>(c, a, popped);
  if constexpr (Op != AluOp::Cmp) a = r;
  return proceed<false>(c, e, ip);
}

constexpr AluShape kPopShapes[] = {AluShape::RmReg, AluShape::RegRm};
constexpr unsigned kPopVariants = 6 * 2 * kOuts;
// Indexed by operation, shape, flags.
constexpr std::array<DecodedFn, kPopVariants> kPopAlus =
    []<unsigned... I>(std::integer_sequence<unsigned, I...>) {
  return std::array<DecodedFn, kPopVariants>{
      &popThenAlu<kRowOps[I / (2 * kOuts)], kPopShapes[I / kOuts % 2],
                  static_cast<Computed>(I % kOuts)>...};
}
(std::make_integer_sequence<unsigned, kPopVariants>{});

template <bool Back>
constexpr std::array<DecodedFn, 9> kPushCalls{
    pushCall<0, Back>, pushCall<1, Back>, pushCall<2, Back>,
    pushCall<3, Back>, nullptr,           pushCall<5, Back>,
    pushCall<6, Back>, pushCall<7, Back>, pushCall<kPushedImmediate, Back>};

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

DecodedFn carryChainHandler(const CarryChainForm& f) {
  if (f.first == AluShape::Unary || f.second == AluShape::Unary) return nullptr;
  return kCarryChains[chainIndex(f.subtract, f.word, f.first, f.second, f.secondFlags)];
}

DecodedFn loadAluHandler(const LoadAluForm& f) {
  unsigned form = 0;
  while (form < std::size(kLoadForms) && kLoadForms[form] != f.form) ++form;
  const unsigned op = rowOpIndex(f.op);
  if (form == std::size(kLoadForms) || op == std::size(kRowOps) || f.shape == AluShape::Unary) {
    return nullptr;
  }
  if (f.onLoaded) {
    return kLoadAlusOnLoaded[(form * 6 + op) * kOuts + static_cast<unsigned>(f.flags)];
  }
  return kLoadAlus[((form * 6 + op) * kShapes + static_cast<unsigned>(f.shape)) * kOuts +
                   static_cast<unsigned>(f.flags)];
}

DecodedFn popAluHandler(const PopAluForm& f) {
  const unsigned op = rowOpIndex(f.op);
  unsigned shape = 0;
  while (shape < std::size(kPopShapes) && kPopShapes[shape] != f.shape) ++shape;
  if (op == std::size(kRowOps) || shape == std::size(kPopShapes)) return nullptr;
  return kPopAlus[(op * 2 + shape) * kOuts + static_cast<unsigned>(f.flags)];
}

DecodedFn pushFrameHandler() {
  return pushFrame<false>;
}

DecodedFn pushFrameLoadHandler() {
  return pushFrame<true>;
}

DecodedFn popFrameReturnHandler() {
  return popFrameReturn;
}

uint16_t takeSideExitToEpilogue(CpuCore& c, const Decoded& j, uint32_t ip) {
  const int64_t left = c.budget + j.disp - 2;
  if (left > 0) [[likely]] {
    c.budget = left;
    return popFrameAndReturn(c, static_cast<uint16_t>(2u * j.reg));
  }
  return fused::takeSideExit(c, j, ip);
}

DecodedFn pushCallHandler(unsigned r, bool back) {
  const auto& calls = back ? kPushCalls<true> : kPushCalls<false>;
  return r < calls.size() ? calls[r] : nullptr;
}

}  // namespace rts86::host
