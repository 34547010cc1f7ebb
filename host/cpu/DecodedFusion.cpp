// The fusion pass: adjacent entries of a block are matched against a table of pair
// patterns, by the forms their bytes decode to, and a matched first entry takes the
// pattern's fused handler. An entry takes part only where its handler is the one its
// bytes decode to with every flag (liveness left it all its flags, no carry known to be
// clear turned it into another operation), or for a conditional jump, one of its placed
// forms; a pair does not overlap another. A frame's set-up (PUSH BP; MOV BP, SP) takes in
// a load from the frame after it where no pair has taken that, three entries as one.

#include "host/cpu/DecodedFusion.h"

namespace rts86::host {
namespace {

// One entry of the block as the patterns see it.
struct Instruction {
  const uint8_t* op;  // its opcode, after a segment prefix
  int segment;        // the prefix's segment, or -1
  const Decoded* entry;
  DecodedFn exact;              // its handler with every flag
  const FlagUse* use;           // its handlers without flags, or with CF alone
  const TransferForms* forms;   // a transfer's placed handlers, or nullptr
  uint16_t epilogue;            // a side exit's epilogue (see fusePairs), or kNoEpilogue
  DecodedFn decoded = nullptr;  // what its bytes decode to
};

Instruction instructionAt(const DecoderTable& decoders, const uint8_t* bytes, const Decoded& entry,
                          DecodedFn exact, const FlagUse& use, const TransferForms* forms,
                          uint16_t epilogue) {
  Instruction in{bytes, segmentOfPrefix(bytes[0]), &entry, exact, &use, forms, epilogue};
  unsigned prefixBytes = 0;
  if (in.segment >= 0) {
    ++in.op;
    prefixBytes = 1;
  }
  FlagUse scratchUse;
  const TransferForms* scratchForms = nullptr;
  Decoded d = interpretedEntry();
  if (decoders[*in.op](DecodeInput{in.op, in.segment, prefixBytes, &scratchUse, &scratchForms},
                       d)) {
    in.decoded = d.fn;
  }
  return in;
}

// Runs as its bytes say, with every flag.
bool plain(const Instruction& in) {
  return in.decoded != nullptr && in.entry->fn == in.decoded && in.exact == in.decoded;
}
bool unprefixedPlain(const Instruction& in) {
  return in.segment < 0 && plain(in);
}

unsigned regField(const uint8_t* op) {
  return (op[1] >> 3) & 7u;
}

// An operation of the ALU rows (00h-3Dh) or immediate groups (80h-83h): the operation by
// its encoding (ADD OR ADC SBB AND SUB XOR CMP), its size, shape and rm form.
struct AluEncoding {
  unsigned op;
  bool word;
  AluShape shape;
  unsigned form;
};
constexpr unsigned kAdd = 0, kAdc = 2, kSbb = 3, kSub = 5;

bool aluEncodingOf(const Instruction& in, AluEncoding& e) {
  const uint8_t op = in.op[0];
  e.word = (op & 1u) != 0;
  e.form = kRegisterForm;
  if (op < 0x40 && (op & 7u) < 6) {
    e.op = op >> 3;
    const unsigned column = op & 7u;
    e.shape = column < 2 ? AluShape::RmReg : column < 4 ? AluShape::RegRm : AluShape::RmImm;
    // The accumulator forms are the register form.
    if (column < 4) e.form = parseModRm(in.op + 1, in.segment).form;
    return true;
  }
  if (op >= 0x80 && op <= 0x83) {
    e.op = regField(in.op);
    e.shape = AluShape::RmImm;
    e.form = parseModRm(in.op + 1, in.segment).form;
    return true;
  }
  return false;
}

// The ALU operation, TEST, INC or DEC of `in`, as fused with a jump; false for any other
// (ADC and SBB, which read CF, among them).
bool aluFormOf(const Instruction& in, AluJumpForm& f) {
  const uint8_t op = in.op[0];
  const auto rmForm = [&] { return static_cast<unsigned>(parseModRm(in.op + 1, in.segment).form); };
  // By the encoding; ADC and SBB (their places held by ADD and SUB) are not fused.
  constexpr FusedAlu kRows[8] = {FusedAlu::Add, FusedAlu::Or,  FusedAlu::Add, FusedAlu::Sub,
                                 FusedAlu::And, FusedAlu::Sub, FusedAlu::Xor, FusedAlu::Cmp};
  f.form = kRegisterForm;
  if (AluEncoding e{}; aluEncodingOf(in, e)) {
    if (e.op == kAdc || e.op == kSbb) return false;
    f.op = kRows[e.op];
    f.word = e.word;
    f.shape = e.shape;
    f.form = e.form;
    return true;
  }
  if (op == 0x84 || op == 0x85 || op == 0xA8 || op == 0xA9 ||
      ((op == 0xF6 || op == 0xF7) && regField(in.op) < 2)) {
    f.op = FusedAlu::Test;
    f.word = (op & 1u) != 0;
    f.shape = op == 0x84 || op == 0x85 ? AluShape::RmReg : AluShape::RmImm;
    if (op != 0xA8 && op != 0xA9) f.form = rmForm();
    return true;
  }
  if (op >= 0x40 && op < 0x50) {
    f.op = (op & 8u) != 0 ? FusedAlu::Dec : FusedAlu::Inc;
    f.shape = AluShape::Unary;
    f.word = true;
    return true;
  }
  if ((op == 0xFE || op == 0xFF) && regField(in.op) < 2) {
    f.op = regField(in.op) == 0 ? FusedAlu::Inc : FusedAlu::Dec;
    f.shape = AluShape::Unary;
    f.word = op == 0xFF;
    f.form = rmForm();
    return true;
  }
  return false;
}

// Where placeTransfers put the transfer `in` (a conditional jump, or a CALL); false where
// its handler is none of its forms.
bool placeOf(const Instruction& in, JumpPlace& place) {
  const DecodedFn fn = in.entry->fn;
  if (in.forms == nullptr || fn != in.exact) return false;
  if (fn == in.forms->inside) {
    place = JumpPlace::Inside;
  } else if (fn == in.forms->insideLoopingBack) {
    place = JumpPlace::InsideLoopingBack;
  } else if (fn == in.forms->lastLoopingBack) {
    place = JumpPlace::LastLoopingBack;
  } else if (fn == in.decoded) {
    place = JumpPlace::Last;
  } else {
    return false;
  }
  return true;
}

// ---- The patterns -------------------------------------------------------------------

// The flags liveness left `in`, decoded as its bytes say: all, none, or CF alone.
bool flagsLeft(const Instruction& in, Computed& flags) {
  if (in.decoded == nullptr || in.exact != in.decoded) return false;
  if (in.entry->fn == in.exact) {
    flags = Computed::All;
  } else if (in.entry->fn == in.use->quiet) {
    flags = Computed::None;
  } else if (in.entry->fn == in.use->carryOnly) {
    flags = Computed::Carry;
  } else {
    return false;
  }
  return true;
}

// An operation with every flag, then a conditional jump (70h-7Fh); a side exit to an
// epilogue runs it.
DecodedFn fuseAluJump(const Instruction& first, const Instruction& second) {
  AluJumpForm f{};
  if (!plain(first) || !aluFormOf(first, f)) return nullptr;
  if (second.op[0] < 0x70 || second.op[0] >= 0x80 || !placeOf(second, f.place)) return nullptr;
  f.condition = second.op[0] - 0x70u;
  if (f.place == JumpPlace::Inside && second.epilogue != kNoEpilogue) {
    f.place = JumpPlace::InsideToEpilogue;
  }
  return aluJumpHandler(f);
}

// ADD then ADC, or SUB then SBB, on registers (or a register and an immediate) of one
// size: the first with CF alone, as liveness leaves it before a carry that is read.
DecodedFn fuseCarryChain(const Instruction& first, const Instruction& second) {
  AluEncoding a{};
  AluEncoding b{};
  if (!aluEncodingOf(first, a) || !aluEncodingOf(second, b)) return nullptr;
  const bool chain = (a.op == kAdd && b.op == kAdc) || (a.op == kSub && b.op == kSbb);
  if (!chain || a.word != b.word || a.form != kRegisterForm || b.form != kRegisterForm) {
    return nullptr;
  }
  const bool carryOnly = first.decoded != nullptr && first.exact == first.decoded &&
                         first.entry->fn == first.use->carryOnly;
  Computed flags;
  if (!carryOnly || !flagsLeft(second, flags)) return nullptr;
  return carryChainHandler({a.op == kSub, a.word, a.shape, b.shape, flags});
}

// MOV reg16, [BP+d] or [direct] (8Bh); an ALU operation on word registers.
DecodedFn fuseLoadAlu(const Instruction& first, const Instruction& second) {
  AluEncoding b{};
  if (first.op[0] != 0x8B || !plain(first) || !aluEncodingOf(second, b)) return nullptr;
  const unsigned form = parseModRm(first.op + 1, first.segment).form;
  Computed flags;
  if (!b.word || b.form != kRegisterForm || b.op == kAdc || b.op == kSbb ||
      !flagsLeft(second, flags)) {
    return nullptr;
  }
  const bool onLoaded = b.shape == AluShape::RmImm && second.entry->rm == first.entry->reg;
  return loadAluHandler({form, b.op, b.shape, flags, onLoaded});
}

// POP r16 (not SP or BP: they go as a pair); an ALU operation on word registers whose
// source is the register popped.
DecodedFn fusePopAlu(const Instruction& first, const Instruction& second) {
  const uint8_t op = first.op[0];
  const bool popRegister = op >= 0x58 && op < 0x60 && op != 0x5C && op != 0x5D;
  AluEncoding b{};
  if (!popRegister || !unprefixedPlain(first) || !aluEncodingOf(second, b)) return nullptr;
  Computed flags;
  if (!b.word || b.form != kRegisterForm || b.shape == AluShape::RmImm || b.op == kAdc ||
      b.op == kSbb || !flagsLeft(second, flags)) {
    return nullptr;
  }
  const unsigned source = b.shape == AluShape::RegRm ? second.entry->rm : second.entry->reg;
  if (source != op - 0x58u) return nullptr;
  return popAluHandler({b.op, b.shape, flags});
}

// PUSH BP; MOV BP, SP (89h E5h or 8Bh ECh).
DecodedFn fusePushFrame(const Instruction& first, const Instruction& second) {
  const bool moveBpSp = (second.op[0] == 0x89 && second.op[1] == 0xE5) ||
                        (second.op[0] == 0x8B && second.op[1] == 0xEC);
  if (first.op[0] != 0x55 || !moveBpSp || !unprefixedPlain(first) || !unprefixedPlain(second)) {
    return nullptr;
  }
  return pushFrameHandler();
}

// POP BP; RET or RET n.
DecodedFn fusePopFrameReturn(const Instruction& first, const Instruction& second) {
  const bool ret = second.op[0] == 0xC3 || second.op[0] == 0xC2;
  if (first.op[0] != 0x5D || !ret || !unprefixedPlain(first) || !unprefixedPlain(second)) {
    return nullptr;
  }
  return popFrameReturnHandler();
}

// PUSH of a register or an immediate; CALL near, also one back to its block's start.
DecodedFn fusePushCall(const Instruction& first, const Instruction& second) {
  const uint8_t op = first.op[0];
  const bool pushRegister = op >= 0x50 && op < 0x58 && op != 0x54;
  const bool pushImmediate = op == 0x68 || op == 0x6A;
  JumpPlace place{};
  if (!(pushRegister || pushImmediate) || second.op[0] != 0xE8 || !unprefixedPlain(first) ||
      second.segment >= 0 || !placeOf(second, place)) {
    return nullptr;
  }
  return pushCallHandler(pushRegister ? op - 0x50u : kPushedImmediate,
                         place == JumpPlace::LastLoopingBack);
}

// MOV r16, [BP+d] (8Bh), unprefixed: what a frame's PUSH BP; MOV BP, SP takes in with it.
bool loadsFromFrame(const Instruction& in) {
  return in.op[0] == 0x8B && unprefixedPlain(in) && parseModRm(in.op + 1, in.segment).form == 7;
}

using Fuser = DecodedFn (*)(const Instruction& first, const Instruction& second);

// Earlier patterns win where two pairs overlap.
constexpr Fuser kPatterns[] = {fuseAluJump,  fuseCarryChain,     fuseLoadAlu,  fusePopAlu,
                               fusePushCall, fusePopFrameReturn, fusePushFrame};
constexpr unsigned kNoPattern = sizeof(kPatterns) / sizeof(kPatterns[0]);
constexpr unsigned kAluJumpPattern = 0;
constexpr unsigned kPushFramePattern = 6;
static_assert(kPatterns[kAluJumpPattern] == fuseAluJump);
static_assert(kPatterns[kPushFramePattern] == fusePushFrame);

struct Match {
  unsigned pattern = kNoPattern;
  DecodedFn fn = nullptr;
};

Match matchPair(const Instruction& first, const Instruction& second) {
  for (unsigned p = 0; p < kNoPattern; ++p) {
    if (const DecodedFn fn = kPatterns[p](first, second)) return Match{p, fn};
  }
  return Match{};
}

}  // namespace

bool fusePairs(const DecoderTable& decoders, const uint8_t* code,
               std::array<Decoded, kMaxBlockInstructions>& entries,
               const std::array<FlagUse, kMaxBlockInstructions>& uses,
               const std::array<const TransferForms*, kMaxBlockInstructions>& forms,
               const std::array<DecodedFn, kMaxBlockInstructions>& exact,
               const Epilogues& epilogues, unsigned count, uint32_t& toEpilogue) {
  toEpilogue = 0;
  if (count < 2) return false;
  std::array<Instruction, kMaxBlockInstructions> instructions;
  unsigned start = 0;
  for (unsigned i = 0; i < count; ++i) {
    instructions[i] = instructionAt(decoders, code + start, entries[i], exact[i], uses[i], forms[i],
                                    epilogues[i]);
    start = entries[i].end;
  }
  std::array<Match, kMaxBlockInstructions> matches;
  for (unsigned i = 0; i + 1 < count; ++i)
    matches[i] = matchPair(instructions[i], instructions[i + 1]);
  // The pairs taken, by their first entries.
  std::array<bool, kMaxBlockInstructions> taken{};
  bool any = false;
  for (unsigned i = 0; i + 1 < count; ++i) {
    const bool laterWins = i + 2 < count && matches[i + 1].pattern < matches[i].pattern;
    if (matches[i].fn == nullptr || laterWins) continue;
    taken[i] = true;
    any = true;
    ++i;
  }
  for (unsigned i = 0; i < count; ++i) {
    if (!taken[i]) continue;
    entries[i].fn = matches[i].fn;
    if (matches[i].pattern == kAluJumpPattern && epilogues[i + 1] != kNoEpilogue) {
      entries[i + 1].reg = static_cast<uint8_t>(epilogues[i + 1] / 2);
      toEpilogue |= 1u << (i + 1);
    }
    // A frame's set-up takes in a load from the frame after it that no pair has taken.
    if (matches[i].pattern == kPushFramePattern && i + 2 < count && !taken[i + 2] &&
        loadsFromFrame(instructions[i + 2])) {
      entries[i].fn = pushFrameLoadHandler();
      i += 2;
    }
  }
  return any;
}

}  // namespace rts86::host
