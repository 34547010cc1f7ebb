// Decoding a block: instruction after instruction from where control arrived, each a
// segment prefix at most and then its opcode's decoder from the table, until a control
// transfer that is not conditional, an instruction left to the interpreter (repeat and LOCK
// prefixes, several prefixes, forms without a decoder), or the block's limits.

#include <algorithm>
#include <array>

#include "host/cpu/DecodedFusion.h"
#include "host/cpu/DecodedOperands.h"

namespace rts86::host {
namespace {

bool noDecoder(const DecodeInput&, Decoded&) {
  return false;
}

// The byte-table interpreter for one instruction (which may be a repetition of one).
uint16_t interpretDecoded(CpuCore& c, const Decoded& d, uint32_t ip) {
  return interpretInstruction(c, static_cast<uint16_t>(ip + d.end));
}

// The entry after a block's last: the block ends at the IP after it.
uint16_t endOfBlock(CpuCore&, const Decoded& d, uint32_t ip) {
  return static_cast<uint16_t>(ip + d.end);
}

// The opcodes whose decoded handlers transfer control: a block ends with them. INT does
// not: when its host entry returns to the next instruction the block goes on.
constexpr std::array<bool, 256> makeTransfers() {
  std::array<bool, 256> t{};
  for (unsigned op = 0x70; op < 0x80; ++op) t[op] = true;
  for (const unsigned op : {0xE0u, 0xE1u, 0xE2u, 0xE3u, 0xE8u, 0xE9u, 0xEBu, 0xC2u, 0xC3u, 0xCFu}) {
    t[op] = true;
  }
  return t;
}
constexpr std::array<bool, 256> kTransfers = makeTransfers();

// One instruction from `bytes` (at least 16 of them); `ends` tells whether the block
// ends with it, `use` its flag use, `forms` a transfer's other handlers (or nullptr).
Decoded decodeOne(const DecoderTable& decoders, const uint8_t* bytes, bool& ends, FlagUse& use,
                  const TransferForms*& forms) {
  const Decoded interpreted = interpretedEntry();
  ends = true;
  use = FlagUse{};
  forms = nullptr;
  DecodeInput in{bytes, segmentOfPrefix(bytes[0]), 0, &use, &forms};
  if (in.segment >= 0) {
    ++in.op;
    in.prefixBytes = 1;
    // The interpreter counts a redundant prefix as an instruction.
    if (segmentOfPrefix(*in.op) >= 0) return interpreted;
  }
  Decoded d = interpreted;
  if (!decoders[*in.op](in, d) || d.end > kMaxDecodedLength) {
    use = FlagUse{};
    forms = nullptr;
    return interpreted;
  }
  ends = kTransfers[*in.op] && (forms == nullptr || forms->inside == nullptr);
  return d;
}

}  // namespace

Decoded endEntry() {
  return Decoded{&endOfBlock, 0, 0, 0, 0, 0, SEG_DS};
}

Decoded interpretedEntry() {
  return Decoded{&interpretDecoded, 0, 0, 0, 0, 0, SEG_DS};
}

// The entries after `d` up to the block's end, which did not run, go back to the budget.
uint16_t endBlockAfter(CpuCore& c, const Decoded& d, uint16_t to) {
  for (const Decoded* e = &d + 1; e->fn != &endOfBlock; ++e) ++c.budget;
  return to;
}

uint16_t loopBackToRunLoop(CpuCore& c, const Decoded& d, uint32_t ip) {
  return endBlockAfter(c, d, static_cast<uint16_t>(ip));
}

uint16_t relinkAndEnter(CpuCore& c, const Block*& link, uint16_t to, int64_t budget) {
  const Block* b = blockAt(c, to, segBase(c, SEG_CS) + to);
  if (b == nullptr) {
    c.budget = budget;
    return to;
  }
  link = b;
  return enterBlock(c, *b, to, budget);
}

DecoderTable buildDecoderTable() {
  DecoderTable t;
  t.fill(&noDecoder);
  installDecodedAlu(t);
  installDecodedMoves(t);
  installDecodedControl(t);
  return t;
}

namespace {

// Flag liveness, from the block's end back: every flag is needed after the last entry
// and after an exit point; an entry none of whose flags a later one reads before setting
// it again takes its quiet handler, one whose CF alone is read its carry-only handler.
// Returns whether any did; `exact` keeps the handlers with their flags, for a block cut
// short by the budget.
bool dropDeadFlags(std::array<Decoded, kMaxBlockInstructions>& entries,
                   const std::array<FlagUse, kMaxBlockInstructions>& uses, unsigned count,
                   std::array<DecodedFn, kMaxBlockInstructions>& exact) {
  bool any = false;
  uint16_t needed = flag::ARITHMETIC;
  for (unsigned i = count; i-- > 0;) {
    const FlagUse& u = uses[i];
    exact[i] = entries[i].fn;
    if (u.exitPoint) needed = flag::ARITHMETIC;
    const uint16_t live = needed & u.writes;
    const DecodedFn lighter = live == 0 ? u.quiet : live == flag::CF ? u.carryOnly : nullptr;
    if (lighter != nullptr) {
      entries[i].fn = lighter;
      any = true;
    }
    needed = static_cast<uint16_t>((needed & ~u.writes) | u.reads);
  }
  return any;
}

}  // namespace

// The transfers that go back to the block's first instruction take their looping-back
// handlers (d.reg the entries before them, d.disp their bytes, d.imm d.reg + 1), and the
// conditional ones before the last entry become side exits (d.disp the entries after
// them, d.rm which side exit they are). Returns the mask of the transfers inside the
// block.
uint32_t placeTransfers(std::array<Decoded, kMaxBlockInstructions>& entries,
                        const std::array<const TransferForms*, kMaxBlockInstructions>& forms,
                        unsigned count) {
  uint32_t mask = 0;
  unsigned k = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (forms[i] == nullptr) continue;
    Decoded& d = entries[i];
    const bool last = i + 1 == count;
    const bool backToStart = static_cast<uint16_t>(d.end + d.imm) == 0;
    const DecodedFn back = last ? forms[i]->lastLoopingBack : forms[i]->insideLoopingBack;
    if (backToStart && back != nullptr) {
      d.fn = back;
      d.reg = static_cast<uint8_t>(i);
      d.imm = static_cast<uint16_t>(i + 1);
      d.disp = static_cast<uint16_t>(i * sizeof(Decoded));
    } else {
      if (!last) {
        d.fn = forms[i]->inside;
        d.rm = static_cast<uint8_t>(k++);
      }
      d.disp = static_cast<uint16_t>(count - 1 - i);
    }
    if (!last) mask |= 1u << i;
  }
  return mask;
}

namespace {

// After an instruction that clears CF, with none between that may change it, an ADC or
// SBB has no carry to take in: it is decoded as the ADD or SUB it then is (so the
// instruction that cleared CF need not compute it). `carryClear` tells whether CF is known
// to be 0 before the instruction at `bytes` (decoded into d, its flag use `use`), and is
// set to whether it is after it. An instruction that may change CF whatever it declares
// (one that reads every flag: interpreted, a shift by CL) or an exit point ends it.
void useClearCarry(const uint8_t* bytes, Decoded& d, FlagUse& use, bool& carryClear) {
  if (carryClear && use.withoutCarry != nullptr) {
    const TransferForms* forms = nullptr;
    DecodeInput in{bytes, segmentOfPrefix(bytes[0]), 0, &use, &forms};
    if (in.segment >= 0) {
      ++in.op;
      in.prefixBytes = 1;
    }
    use.withoutCarry(in, d);
  }
  const bool keepsCarry =
      (use.writes & flag::CF) == 0 && use.reads != flag::ARITHMETIC && !use.exitPoint;
  carryClear = use.clearsCarry || (carryClear && keepsCarry);
}

// The epilogue at the target of each side exit of the block at `at`, reached at `ip` (see
// fusePairs), and for each its bytes.
Epilogues findEpilogues(const CpuCore& c, const std::array<Decoded, kMaxBlockInstructions>& entries,
                        const std::array<const TransferForms*, kMaxBlockInstructions>& forms,
                        unsigned count, uint32_t at, uint16_t ip,
                        std::array<CodeRange, kMaxBlockInstructions>& bytes) {
  Epilogues epilogues;
  epilogues.fill(kNoEpilogue);
  for (unsigned i = 0; i + 1 < count; ++i) {
    if (forms[i] == nullptr || entries[i].fn != forms[i]->inside) continue;
    // From the block's first byte: the same for every IP the block runs from, as long as
    // the IP does not wrap on the way. Only an epilogue ahead: the block's last IP then
    // keeps the way there from wrapping (see Block::lastIp).
    const int32_t distance = entries[i].end + static_cast<int16_t>(entries[i].imm);
    if (distance < 0) continue;
    const int64_t to = int64_t{ip} + distance;
    const int64_t linear = int64_t{at} + distance;
    if (to < 0 || to > kDecodedIpLimit - 4 || linear < 0 || linear + 4 > kDecodedLinearLimit) {
      continue;
    }
    const uint8_t* p = c.mem + linear;
    if (p[0] != 0x5D) continue;
    const uint16_t release = word(p + 2);
    if (p[1] == 0xC3) {
      epilogues[i] = 0;
      bytes[i] = CodeRange{static_cast<uint32_t>(linear), 2};
    } else if (p[1] == 0xC2 && release % 2 == 0 && release < 512) {
      epilogues[i] = release;
      bytes[i] = CodeRange{static_cast<uint32_t>(linear), 4};
    }
  }
  return epilogues;
}

}  // namespace

const Block* decodeBlock(CpuCore& c, uint32_t at, uint16_t ip) {
  std::array<Decoded, kMaxBlockInstructions> entries;
  std::array<FlagUse, kMaxBlockInstructions> uses;
  std::array<const TransferForms*, kMaxBlockInstructions> forms;
  unsigned count = 0;
  uint32_t offset = 0;
  bool carryClear = false;
  for (;;) {
    bool ends = false;
    entries[count] = decodeOne(c.decoders, c.mem + at + offset, ends, uses[count], forms[count]);
    useClearCarry(c.mem + at + offset, entries[count], uses[count], carryClear);
    const unsigned length = entries[count].end;
    if (!ends) ends = interruptEndsBlock(c, entries[count]);
    offset += length;
    entries[count].end = static_cast<uint8_t>(offset);
    ++count;
    const bool roomForMore = count < kMaxBlockInstructions && offset + 16 <= kMaxBlockBytes &&
                             ip + offset < kDecodedIpLimit && at + offset < kDecodedLinearLimit;
    if (ends || !roomForMore) break;
  }
  const uint32_t sideExitMask = placeTransfers(entries, forms, count);
  std::array<DecodedFn, kMaxBlockInstructions> exact;
  const bool quieted = dropDeadFlags(entries, uses, count, exact);
  std::array<CodeRange, kMaxBlockInstructions> epilogueBytes;
  const Epilogues epilogues = findEpilogues(c, entries, forms, count, at, ip, epilogueBytes);
  uint32_t toEpilogue = 0;
  const bool fused =
      fusePairs(c.decoders, c.mem + at, entries, uses, forms, exact, epilogues, count, toEpilogue);
  std::array<CodeRange, kMaxBlockInstructions> borrowed;
  unsigned borrowedCount = 0;
  // The IPs on the way to an epilogue the block runs stay below kDecodedIpLimit - 4.
  unsigned reach = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (((toEpilogue >> i) & 1u) == 0) continue;
    borrowed[borrowedCount++] = epilogueBytes[i];
    reach = std::max(reach, epilogueBytes[i].linear - at + 4);
  }
  // An interpreted last entry has no length of its own: the block's bytes end before it.
  Decoded end = endEntry();
  end.end = static_cast<uint8_t>(offset);
  return c.code.add(at, entries.data(), count, offset == 0 ? 1 : offset, reach, end,
                    quieted || fused ? exact.data() : nullptr, sideExitMask,
                    std::span<const CodeRange>(borrowed.data(), borrowedCount));
}

}  // namespace rts86::host
