#pragma once
// What the decoded handlers share: the operand forms fixed at decode time, their
// effective addresses, and the decoders' view of the bytes of an instruction.
//
// A form is the register operand (0), or one of the nine memory forms: 1-8 are the rm
// field's BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP, BX plus the displacement (0 when there
// is none), 9 the direct address. A handler family is a struct whose static member
// template run<Form> is the handler of each form; kForms<Family> lists them by form.

#include <array>
#include <cstdint>
#include <utility>

#include "host/cpu/CpuCore.h"
#include "host/cpu/DecodedCode.h"

namespace rts86::host {

constexpr unsigned kRegisterForm = 0;
constexpr unsigned kDirectForm = 9;
constexpr unsigned kFormCount = 10;

template <unsigned Form>
RTS86_ALWAYS_INLINE uint16_t effectiveOffset(const CpuCore& c, const Decoded& d) {
  static_assert(Form != kRegisterForm);
  const auto& w = c.regs.word;
  // BP through its word with SP, as the stack instructions store it.
  [[maybe_unused]] uint16_t bp = 0;
  if constexpr (Form == 3 || Form == 4 || Form == 7) bp = bpOf(stackPair(c.regs));
  uint32_t ea;
  if constexpr (Form == 1) ea = uint32_t{w[REG_BX]} + w[REG_SI];
  if constexpr (Form == 2) ea = uint32_t{w[REG_BX]} + w[REG_DI];
  if constexpr (Form == 3) ea = uint32_t{bp} + w[REG_SI];
  if constexpr (Form == 4) ea = uint32_t{bp} + w[REG_DI];
  if constexpr (Form == 5) ea = w[REG_SI];
  if constexpr (Form == 6) ea = w[REG_DI];
  if constexpr (Form == 7) ea = bp;
  if constexpr (Form == 8) ea = w[REG_BX];
  if constexpr (Form == kDirectForm) ea = 0;
  return static_cast<uint16_t>(ea + d.disp);
}

// A memory operand's place.
template <unsigned Form>
RTS86_ALWAYS_INLINE Place place(const CpuCore& c, const Decoded& d) {
  return placeIn(c, d.seg, effectiveOffset<Form>(c, d));
}

// A register operand as an entry holds it (in Decoded::reg and rm): a word register's
// number, a byte register's offset in the register file (so that a byte handler need not
// work it out at each run). operandField gives the field, operandReg the register.
template <typename T>
constexpr uint8_t operandField(unsigned r) {
  return static_cast<uint8_t>(sizeof(T) == 1 ? byteRegisterOffset(r) : r);
}
template <typename T>
RTS86_ALWAYS_INLINE T& operandReg(CpuCore& c, unsigned field) {
  if constexpr (sizeof(T) == 1) {
    return byteRegisterAt(c, field);
  } else {
    return reg16(c, field);
  }
}

// The rm operand of form Form: register d.rm, or memory.
template <unsigned Form, typename T>
RTS86_ALWAYS_INLINE T readOperand(CpuCore& c, const Decoded& d) {
  if constexpr (Form == kRegisterForm) {
    return operandReg<T>(c, d.rm);
  } else {
    return load<T>(c, place<Form>(c, d));
  }
}
template <unsigned Form, typename T>
RTS86_ALWAYS_INLINE void writeOperand(CpuCore& c, const Decoded& d, T v) {
  if constexpr (Form == kRegisterForm) {
    operandReg<T>(c, d.rm) = v;
  } else {
    store<T>(c, place<Form>(c, d), v);
  }
}

// Runs entry `e` as a tail call. The empty asm asks for the three arguments in the
// registers the call passes them in (the core in RDI, the entry in RSI, `ip` in EDX),
// where the handler received them: GCC otherwise moves one out to another register at the
// handler's start and back before the jump, and loads the handler apart from the jump;
// so the jump reads the handler through the entry's register (one add and an indirect
// jump).
RTS86_ALWAYS_INLINE uint16_t runNext(CpuCore& c, const Decoded* e, uint32_t ip) {
  CpuCore* core = &c;
  asm("" : "+S"(e), "+d"(ip), "+D"(core));
  return e->fn(*core, *e, ip);
}

RTS86_ALWAYS_INLINE uint16_t next(const Decoded& d, uint32_t ip) {
  return static_cast<uint16_t>(ip + d.end);
}

// Ends the block after entry `d` (its later entries will not run: their instructions go
// back to the budget) and returns `to`.
uint16_t endBlockAfter(CpuCore& c, const Decoded& d, uint16_t to);

// How a handler that does not transfer control ends: it runs the block's next entry (a
// tail call; a block is short, so the depth is bounded even where the compiler makes it a
// call). After an instruction that may have stored into decoded code (MayStore) the
// block ends there when a store did.
template <bool MayStore>
RTS86_ALWAYS_INLINE uint16_t proceed(CpuCore& c, const Decoded& d, uint32_t ip) {
  if constexpr (MayStore) {
    if (c.attentionBits != 0) [[unlikely]] {
      return endBlockAfter(c, d, next(d, ip));
    }
  }
  return runNext(c, &d + 1, ip);
}

// How a handler that transfers control ends (the last entry of its block): it enters the
// block at `to` itself when that block is decoded and the budget holds all of it, and
// nothing asks the run loop to look; otherwise it returns `to` to the run loop. The
// entered block's instructions are taken from the budget on the way in, as the run loop
// takes them. Every block entered takes at least one instruction from the budget, which
// the run loop gives out in chunks, so a chain is bounded even where a handler's call
// is not a tail call.
//
// The attention bits are 0 when a block starts, and every instruction that may raise them
// ends its block when it does (a store through proceed<true>, an INT through its host
// entry, an interpreted instruction), so only a transfer whose own instruction may raise
// them (a push that may reach decoded code, IRET, INT) need look at them: `Looks`.

// `budget` less `count` into `left`; whether what is left is above 0. On x86-64 that is the
// subtraction's own flags, with no comparison after it.
RTS86_ALWAYS_INLINE bool takeFromBudget(int64_t budget, int64_t count, int64_t& left) {
#if defined(__x86_64__)
  bool above;
  left = budget;
  asm("subq %2, %0" : "+r"(left), "=@ccg"(above) : "rm"(count));
  return above;
#else
  left = budget - count;
  return left > 0;
#endif
}

// Enters block `b` at `to` where the rules above allow it, `budget` being the budget as
// the caller leaves it; returns `to` otherwise.
template <bool Looks = true>
RTS86_ALWAYS_INLINE uint16_t enterBlock(CpuCore& c, const Block& b, uint16_t to, int64_t budget) {
  if ((!Looks || c.attentionBits == 0) && to <= b.lastIp) [[likely]] {
    int64_t left;
    if (takeFromBudget(budget, b.count, left)) [[likely]] {
      c.budget = left;
      return runNext(c, b.entries(), to);
    }
  }
  c.budget = budget;
  return to;
}

// The block decoded at `to` in CS, or nullptr (none, or one that cannot be run there).
RTS86_ALWAYS_INLINE const Block* blockAt(const CpuCore& c, uint16_t to, uint32_t at) {
  if (to < kDecodedIpLimit && at < kDecodedLinearLimit) [[likely]] {
    return c.code.find(at);
  }
  return nullptr;
}

RTS86_ALWAYS_INLINE uint16_t transferTo(CpuCore& c, uint16_t to) {
  const Block* b = blockAt(c, to, segBase(c, SEG_CS) + to);
  return b != nullptr ? enterBlock(c, *b, to, c.budget) : to;
}

// A link that does not hold: the lookup, out of line (taken as a tail call, so that the
// transfers themselves need no frame).
uint16_t relinkAndEnter(CpuCore& c, const Block*& link, uint16_t to, int64_t budget);

// The transfer through `link`, which it renews when it does not hold (the renewal always
// looks at the attention bits).
template <bool Looks = true>
RTS86_ALWAYS_INLINE uint16_t transferThrough(CpuCore& c, const Block*& link, uint16_t to,
                                             int64_t budget) {
  const Block* b = link;
  if (b->linear != segBase(c, SEG_CS) + to) [[unlikely]] {
    return relinkAndEnter(c, link, to, budget);
  }
  return enterBlock<Looks>(c, *b, to, budget);
}

// The transfer of a block's last entry `last` along its way `way` (0 or 1).
template <bool Looks = true>
RTS86_ALWAYS_INLINE uint16_t transferTo(CpuCore& c, const Decoded& last, uint16_t to,
                                        unsigned way) {
  return transferThrough<Looks>(c, linksAfter(last).to[way], to, c.budget);
}

// A transfer back to the first instruction of its own block (d.reg entries before it,
// d.disp their bytes, d.imm = d.reg + 1): the block runs again when the budget holds all of
// it, without a link or a lookup (it is the block running now, and a store that dropped it
// ended it); otherwise the run loop goes on at its first instruction. A jump raises no
// attention bits, nor does a CALL whose push reached no decoded code, so they need no look
// (see enterBlock). Giving back the entries after it that did not run and taking the whole
// block again leaves d.imm taken from the budget. The slow path is out of line (a tail
// call), so that the loop itself keeps no IP to return.
uint16_t loopBackToRunLoop(CpuCore& c, const Decoded& d, uint32_t ip);
RTS86_ALWAYS_INLINE uint16_t loopBack(CpuCore& c, const Decoded& d, uint32_t ip) {
  int64_t left;
  if (takeFromBudget(c.budget, d.imm, left)) [[likely]] {
    c.budget = left;
    return runNext(c, reinterpret_cast<const Decoded*>(reinterpret_cast<const char*>(&d) - d.disp),
                   ip);
  }
  return loopBackToRunLoop(c, d, ip);
}

// A conditional transfer inside a block (a side exit) that is taken: the block's later
// entries, d.disp of them, go back to the budget, and control goes on at `to` through the
// side exit's own link (side exit d.rm's, after the block's links).
RTS86_ALWAYS_INLINE uint16_t sideExitTo(CpuCore& c, const Decoded& d, uint16_t to) {
  BlockLinks& links = *reinterpret_cast<BlockLinks*>(const_cast<Decoded*>(&d + d.disp + 3 + d.rm));
  return transferThrough<false>(c, links.to[0], to, c.budget + d.disp);
}

template <typename Family>
constexpr std::array<DecodedFn, kFormCount> makeFormTable() {
  return []<unsigned... F>(std::integer_sequence<unsigned, F...>) {
    return std::array<DecodedFn, kFormCount>{&Family::template run<F>...};
  }
  (std::make_integer_sequence<unsigned, kFormCount>{});
}
template <typename Family>
inline constexpr std::array<DecodedFn, kFormCount> kForms = makeFormTable<Family>();

// ---- Decoding -----------------------------------------------------------------------

// What a decoded instruction does with the arithmetic flags, for the block's flag
// liveness: the flags it reads and those it sets whatever their values, and, when its
// flags are not needed, a handler that computes the same without them, and, when CF
// alone of them is, one that computes CF only (Computed::Carry). An exit point is an
// instruction after which the block may end early (a store, which may reach decoded
// code; an INT): every flag is needed after it. The defaults claim the worst.
struct FlagUse {
  uint16_t reads = flag::ARITHMETIC;
  uint16_t writes = 0;
  bool exitPoint = true;
  DecodedFn quiet = nullptr;
  DecodedFn carryOnly = nullptr;
  // For what is known of CF before an instruction: whether it sets CF to 0 (AND, OR,
  // XOR, TEST), and, for ADC and SBB, the decoder of the same bytes as the ADD or SUB
  // they are when CF is 0 before them.
  bool clearsCarry = false;
  FamilyDecoder withoutCarry = nullptr;
};

// The segment a segment-override prefix byte names (0-3), or -1 for any other byte.
constexpr int segmentOfPrefix(uint8_t b) {
  switch (b) {
    case 0x26:
      return SEG_ES;
    case 0x2E:
      return SEG_CS;
    case 0x36:
      return SEG_SS;
    case 0x3E:
      return SEG_DS;
    default:
      return -1;
  }
}

// An instruction's bytes as its decoder sees them, and where it tells its flag use.
// A near transfer whose target is d.imm bytes after its end decodes into `d` the handler
// that ends its block, and tells its handlers for other places in `forms`: inside a
// block (a conditional one: a side exit, see sideExitTo), and going back to its own
// block's first instruction (see loopBack), inside a block or last; nullptr for none.
struct TransferForms {
  DecodedFn inside;
  DecodedFn insideLoopingBack;
  DecodedFn lastLoopingBack;
};
struct DecodeInput {
  const uint8_t* op;     // the opcode; the bytes after it are there to read
  int segment;           // a segment prefix's segment (0-3), or -1
  unsigned prefixBytes;  // bytes of prefixes before the opcode
  FlagUse* use;
  const TransferForms** forms;
};

// Sets the flag use of an instruction that neither stores nor touches the flags.
inline void usesNoFlags(const DecodeInput& in) {
  *in.use = FlagUse{0, 0, false, nullptr};
}

// The ModR/M operand of an instruction, as found at decode time.
struct ModRmOperand {
  uint8_t reg;
  uint8_t rm;
  uint8_t form;
  uint8_t seg;
  uint16_t disp;
  uint8_t bytes;  // the ModR/M byte and its displacement
};

RTS86_ALWAYS_INLINE uint16_t word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
RTS86_ALWAYS_INLINE uint16_t signedByte(uint8_t b) {
  return static_cast<uint16_t>(static_cast<int8_t>(b));
}

// `p` at the ModR/M byte.
inline ModRmOperand parseModRm(const uint8_t* p, int segment) {
  const uint8_t b = p[0];
  ModRmOperand m{};
  m.reg = static_cast<uint8_t>((b >> 3) & 7u);
  m.rm = static_cast<uint8_t>(b & 7u);
  m.bytes = 1;
  const unsigned mod = b >> 6;
  if (mod == 3) {
    m.form = kRegisterForm;
    m.seg = SEG_DS;
    return m;
  }
  if (mod == 0 && m.rm == 6) {
    m.form = kDirectForm;
    m.disp = word(p + 1);
    m.bytes = 3;
  } else {
    m.form = static_cast<uint8_t>(m.rm + 1);
    if (mod == 1) {
      m.disp = signedByte(p[1]);
      m.bytes = 2;
    } else if (mod == 2) {
      m.disp = word(p + 1);
      m.bytes = 3;
    }
  }
  const bool bpBased = m.form == 3 || m.form == 4 || m.form == 7;
  m.seg = static_cast<uint8_t>(segment >= 0 ? segment : (bpBased ? SEG_SS : SEG_DS));
  return m;
}

// Fills `d` from a ModR/M operand of type T, the rm field as an operand field (for the
// register form) and the reg field as it is (an operation, or a register the caller
// makes an operand field); the handler and the length are the caller's.
template <typename T>
void takeOperand(Decoded& d, const ModRmOperand& m) {
  d.reg = m.reg;
  d.rm = operandField<T>(m.rm);
  d.seg = m.seg;
  d.disp = m.disp;
}

// A FamilyDecoder (CpuCore.h) decodes the instruction into `d` (handler, operands,
// length) and returns true, or returns false to leave it to the interpreter.

void installDecodedAlu(DecoderTable& t);  // and the shifts
void installDecodedMoves(DecoderTable& t);
void installDecodedControl(DecoderTable& t);

// Whether the block ends with the decoded instruction `d`, an INT n or INT 3 (for any other
// instruction: false). It goes on only where the vector leads now to a host entry, which
// comes back to the next instruction, or to a handler that is a bare IRET, which is run
// with the INT; otherwise the handler is run as a block of its own and `d` takes the
// handler that ends the block. The handler decides again at each run where the vector
// leads: this only decides where the block ends.
bool interruptEndsBlock(const CpuCore& c, Decoded& d);

}  // namespace rts86::host
