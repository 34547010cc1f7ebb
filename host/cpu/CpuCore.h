#pragma once
// The interpreter's state and the primitives every opcode handler uses: instruction
// fetch, memory access with the real-mode wrap rules, the stack, register access.
//
// Two things live outside the register file while instructions run, so that no
// instruction waits on a value the previous one stored to memory:
//   - IP: a handler takes the IP after its opcode and returns the IP of the next
//     instruction; regs.ip is current only where a handler syncs it (before it pushes a
//     return address through a helper, raises an interrupt, or calls a host entry);
//   - the six arithmetic flags: in CpuCore::arith, written whole by most ALU results;
//     regs.flags holds the others. materialiseFlags() merges them into regs.flags (for
//     PUSHF, an interrupt frame, a host entry, the end of a run), loadFlags() splits.
// Outside run(), regs holds everything. The segment bases are kept shifted in
// CpuCore::segBases, and as addresses in memory in CpuCore::segStarts, so that a memory
// access takes its base with one load: every segment load the CPU makes sets them
// (setSegment), and they are taken up again from regs.seg where something else may have
// loaded one (the start of a run, a host entry's call).
// SP and BP, side by side in the register file, are read and written as one 32-bit word
// wherever the stack is worked (StackPair.h).
//
// Memory is reached through the raw byte array. A word access takes the fast path (one
// unaligned load or store) unless its offset is FFFFh (the high byte then comes from
// offset 0 of the same segment) or its linear address is FFFFFh (the high byte then comes
// from linear 0); both cases are handled byte by byte. Through a Place, whose segment's
// word limit is kept with its base, the two cases are one comparison.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "host/cpu/Cpu.h"
#include "host/cpu/DecodedCode.h"
#include "host/cpu/StackPair.h"

namespace rts86::host {

static_assert(
    std::endian::native == std::endian::little,
    "the register file's byte registers and the word accesses assume a little-endian host");

#define RTS86_ALWAYS_INLINE inline __attribute__((always_inline))

struct CpuCore;
// Executes one instruction whose opcode has been fetched; ip is the IP after the opcode.
// Returns the IP of the next instruction.
using OpHandler = uint16_t (*)(CpuCore& c, uint16_t ip);

struct HostEntryRecord {
  HostEntryFn fn;
  void* context;
  // A counted entry (Cpu::addCountedHostEntry): its countdown word, and its linear
  // address where the word wraps neither inside its segment nor at 1 MiB (or kNoCounter).
  bool counted = false;
  uint16_t counterSegment = 0;
  uint16_t counterOffset = 0;
  uint32_t counterLinear = kNoCounter;
  static constexpr uint32_t kNoCounter = ~uint32_t{0};
};

// What the vector table held the last time an interrupt went through vector n, and which
// host entry (if any) that address is: one comparison decides the direct call. The key
// is the vector as in memory (offset low, segment high) with kSlotValid, and
// kSlotHostEntry where it is a host entry's address (and kSlotCounted where that entry
// is counted with a word that wraps nowhere); 0 is no key.
struct VectorSlot {
  uint64_t key = 0;
  const HostEntryRecord* entry = nullptr;
};
constexpr uint64_t kSlotValid = uint64_t{1} << 32;
constexpr uint64_t kSlotHostEntry = uint64_t{1} << 33;
constexpr uint64_t kSlotCounted = uint64_t{1} << 34;

// Reasons for the run loop to look up from its fast loop.
namespace attention {
constexpr uint8_t HALT = 1;          // HLT executed
constexpr uint8_t HOST_STOP = 2;     // a host entry returned stop()
constexpr uint8_t RECHECK = 4;       // TF may have been set, or a stop was requested
constexpr uint8_t CODE_CHANGED = 8;  // a store reached decoded code: end the block
}  // namespace attention

constexpr uint16_t FLAGS_FIXED_ONES = 0xF002;  // bits 1 and 12-15 read as 1 on the 8086
constexpr uint16_t FLAGS_WRITABLE = 0x0FD5;    // OF DF IF TF SF ZF AF PF CF

constexpr unsigned SEG_ES = 0, SEG_CS = 1, SEG_SS = 2, SEG_DS = 3;
constexpr unsigned REG_AX = 0, REG_CX = 1, REG_DX = 2, REG_BX = 3, REG_SP = 4, REG_BP = 5,
                   REG_SI = 6, REG_DI = 7;

// Decodes the block of instructions at linear address `at`, reached at `ip`, into the
// code cache and returns it; Decoder.cpp.
const Block* decodeBlock(CpuCore& c, uint32_t at, uint16_t ip);
// The entry that ends a block.
Decoded endEntry();
// An entry that interprets its instruction from memory (and ends the block after it).
Decoded interpretedEntry();

struct DecodeInput;
using FamilyDecoder = bool (*)(const DecodeInput& in, Decoded& d);
using DecoderTable = std::array<FamilyDecoder, 256>;
DecoderTable buildDecoderTable();

struct CpuCore {
  CpuCore(AddressSpace& space, Cpu& cpu);

  Registers regs;
  std::array<uint32_t, 4> segBases{};  // ES CS SS DS shifted, while running (see above)
  // For each segment, while running, the highest offset at which a word lies in one piece
  // (it wraps neither inside the segment nor at 1 MiB): set with its base.
  std::array<uint32_t, 4> wordLimits{};
  uint16_t arith = 0;  // CF PF AF ZF SF OF while running (see above)
  uint8_t* const mem;
  // For each segment, while running, where it starts in memory (mem + its base): a word
  // in one piece is reached from it without adding the base to mem at each access.
  std::array<uint8_t*, 4> segStarts;

  // Decoding state of the current instruction. The segment indices are what DS-based and
  // SS-based addressing use: DS and SS, or the segment override.
  uint8_t dataSeg = SEG_DS;
  uint8_t stackSeg = SEG_SS;
  uint8_t rep = 0;            // 0, or the repeat prefix (F2h, F3h) of this instruction
  uint8_t attentionBits = 0;  // see namespace attention
  bool inhibitTrap = false;   // a segment register load: no trap nor interrupt after it
  uint16_t instrStart = 0;    // IP of the instruction's first byte (its first prefix)
  uint16_t haltIp = 0;        // IP of the last HLT
  // Instructions the run loop may still run before it looks up, the current one
  // included (so at least 1 while an instruction runs). A repeated string instruction
  // runs at most this many repetitions and takes off all but its first; a chain of
  // prefixes takes off one for each redundant prefix (and may take it below 1).
  int64_t budget = 1;

  std::array<OpHandler, 256> table{};
  DecoderTable decoders{};
  std::array<VectorSlot, 256> vectors{};
  std::unordered_map<uint32_t, HostEntryRecord> entries;
  IoPorts* ports = nullptr;

  AddressSpace& memory;
  CodeCache code;
  Cpu& owner;
  std::atomic<bool> stopRequested{false};
  uint64_t instructions = 0;
};

// ---- Registers ----------------------------------------------------------------------

RTS86_ALWAYS_INLINE uint16_t& reg16(CpuCore& c, unsigned r) {
  return c.regs.word[r];
}

// Byte registers AL CL DL BL AH CH DH BH: the low and high halves of AX CX DX BX, at
// these offsets in the register file.
constexpr unsigned byteRegisterOffset(unsigned r) {
  return ((r & 3u) << 1) | (r >> 2);
}
RTS86_ALWAYS_INLINE uint8_t& byteRegisterAt(CpuCore& c, unsigned offset) {
  return reinterpret_cast<uint8_t*>(c.regs.word.data())[offset];
}
RTS86_ALWAYS_INLINE uint8_t& reg8(CpuCore& c, unsigned r) {
  return byteRegisterAt(c, byteRegisterOffset(r));
}

template <typename T>
RTS86_ALWAYS_INLINE T& reg(CpuCore& c, unsigned r) {
  if constexpr (sizeof(T) == 1) {
    return reg8(c, r);
  } else {
    return reg16(c, r);
  }
}

RTS86_ALWAYS_INLINE uint32_t segBase(const CpuCore& c, unsigned seg) {
  return c.segBases[seg];
}
// The highest offset from `base` at which a word lies in one piece: below FFFFh, and
// ending at or below the megabyte's last byte.
constexpr uint32_t wordLimitFrom(uint32_t base) {
  return std::min<uint32_t>(0xFFFE, AddressSpace::kMask - 1 - base);
}
RTS86_ALWAYS_INLINE void setSegmentBase(CpuCore& c, unsigned seg, uint16_t v) {
  c.segBases[seg] = uint32_t{v} << 4;
  c.wordLimits[seg] = wordLimitFrom(uint32_t{v} << 4);
  c.segStarts[seg] = c.mem + (uint32_t{v} << 4);
}
// Loads segment register `seg` with `v`, and its base.
RTS86_ALWAYS_INLINE void setSegment(CpuCore& c, unsigned seg, uint16_t v) {
  c.regs.seg[seg] = v;
  setSegmentBase(c, seg, v);
}
// Whether `bytes` bytes (at least 2) from offset `off` in segment `seg` lie in one piece.
RTS86_ALWAYS_INLINE bool inOnePiece(const CpuCore& c, unsigned seg, uint16_t off, uint32_t bytes) {
  return uint32_t{off} + (bytes - 2) <= c.wordLimits[seg];
}
// The four segment registers at once, to tell whether something else loaded one.
RTS86_ALWAYS_INLINE uint64_t segmentsAsLoaded(const CpuCore& c) {
  uint64_t v;
  static_assert(sizeof c.regs.seg == sizeof(uint64_t));
  std::memcpy(&v, c.regs.seg.data(), sizeof v);
  return v;
}
// The bases from regs.seg, after something other than the CPU may have loaded them.
RTS86_ALWAYS_INLINE void takeUpSegmentBases(CpuCore& c) {
  for (unsigned s = 0; s < c.segBases.size(); ++s) setSegmentBase(c, s, c.regs.seg[s]);
}

// A flag as the instruction sees it: arithmetic ones from arith, the others from FLAGS.
RTS86_ALWAYS_INLINE bool flagSet(const CpuCore& c, uint16_t bit) {
  return ((bit & flag::ARITHMETIC) ? (c.arith & bit) : (c.regs.flags & bit)) != 0;
}

// ---- Memory -------------------------------------------------------------------------

// The code map's marks of the bytes from linear `lin` (nonzero at decoded instructions'),
// reached from the memory's own address.
RTS86_ALWAYS_INLINE const uint8_t* marksAt(const CpuCore& c, uint32_t lin) {
  return c.mem + AddressSpace::kCodeMapOffset + lin;
}
// The marks of the bytes at `at` in memory.
RTS86_ALWAYS_INLINE const uint8_t* marksOf(const uint8_t* at) {
  return at + AddressSpace::kCodeMapOffset;
}
// The linear address of `at` in memory.
RTS86_ALWAYS_INLINE uint32_t linearOf(const CpuCore& c, const uint8_t* at) {
  return static_cast<uint32_t>(at - c.mem);
}

// A store reached bytes of decoded code: the entries that cover them are reset.
void codeStored(CpuCore& c, uint32_t at, uint32_t length);

// After the CPU wrote `length` bytes from `at` on the raw array (no wrap at 1 MiB).
RTS86_ALWAYS_INLINE void storedBlock(CpuCore& c, uint32_t at, uint32_t length) {
  c.code.codeWritten(at, length);
}

RTS86_ALWAYS_INLINE uint8_t load8(const CpuCore& c, uint32_t base, uint16_t off) {
  return c.mem[(base + off) & AddressSpace::kMask];
}
// A byte stored at `at` in memory.
RTS86_ALWAYS_INLINE void store8At(CpuCore& c, uint8_t* at, uint8_t v) {
  *at = v;
  if (*marksOf(at) != 0) [[unlikely]] {
    codeStored(c, linearOf(c, at), 1);
  }
}
RTS86_ALWAYS_INLINE void store8(CpuCore& c, uint32_t base, uint16_t off, uint8_t v) {
  store8At(c, c.mem + ((base + off) & AddressSpace::kMask), v);
}

// A word across a wrap, byte by byte.
RTS86_ALWAYS_INLINE uint16_t load16Split(const CpuCore& c, uint32_t base, uint16_t off) {
  return static_cast<uint16_t>(load8(c, base, off) |
                               (load8(c, base, static_cast<uint16_t>(off + 1)) << 8));
}
RTS86_ALWAYS_INLINE void store16Split(CpuCore& c, uint32_t base, uint16_t off, uint16_t v) {
  store8(c, base, off, static_cast<uint8_t>(v));
  store8(c, base, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(v >> 8));
}
// A word stored in one piece at `at` in memory.
RTS86_ALWAYS_INLINE void store16At(CpuCore& c, uint8_t* at, uint16_t v) {
  std::memcpy(at, &v, 2);
  uint16_t marks;
  std::memcpy(&marks, marksOf(at), 2);
  if (marks != 0) [[unlikely]] {
    codeStored(c, linearOf(c, at), 2);
  }
}

// A place in memory: its segment's start in memory and word limit, and its offset.
// Through a place a word access decides its fast path with one comparison, and takes its
// address from the segment's start; the segment's base is worked out only where a wrap
// needs it (so that the common path does not load it).
struct Place {
  uint8_t* start;
  uint32_t wordLimit;
  uint16_t off;
};
RTS86_ALWAYS_INLINE Place placeIn(const CpuCore& c, unsigned seg, uint16_t off) {
  return Place{c.segStarts[seg], c.wordLimits[seg], off};
}
// The linear base of the segment of place p.
RTS86_ALWAYS_INLINE uint32_t baseOf(const CpuCore& c, Place p) {
  return linearOf(c, p.start);
}
RTS86_ALWAYS_INLINE bool wordInOnePiece(Place p) {
  return p.off <= p.wordLimit;
}
// Where a word in one piece at place p is in memory.
RTS86_ALWAYS_INLINE uint8_t* wordAt(Place p) {
  return p.start + p.off;
}
// Where the byte at place p is in memory: from the segment's start where a word there
// would lie in one piece (so the byte lies below the end of the megabyte), otherwise
// worked out with the wrap at 1 MiB.
RTS86_ALWAYS_INLINE uint8_t* byteAt(const CpuCore& c, Place p) {
  if (wordInOnePiece(p)) [[likely]] {
    return wordAt(p);
  }
  return c.mem + ((baseOf(c, p) + p.off) & AddressSpace::kMask);
}

RTS86_ALWAYS_INLINE uint16_t load16(const CpuCore& c, Place p) {
  if (wordInOnePiece(p)) [[likely]] {
    uint16_t v;
    std::memcpy(&v, wordAt(p), 2);
    return v;
  }
  return load16Split(c, baseOf(c, p), p.off);
}
RTS86_ALWAYS_INLINE void store16(CpuCore& c, Place p, uint16_t v) {
  if (wordInOnePiece(p)) [[likely]] {
    store16At(c, wordAt(p), v);
    return;
  }
  store16Split(c, baseOf(c, p), p.off, v);
}
template <typename T>
RTS86_ALWAYS_INLINE T load(const CpuCore& c, Place p) {
  if constexpr (sizeof(T) == 1) {
    return *byteAt(c, p);
  } else {
    return load16(c, p);
  }
}
template <typename T>
RTS86_ALWAYS_INLINE void store(CpuCore& c, Place p, T v) {
  if constexpr (sizeof(T) == 1) {
    store8At(c, byteAt(c, p), v);
  } else {
    store16(c, p, v);
  }
}

// A word at base:off, its segment's limit worked out from the base (for callers that hold
// no place).
RTS86_ALWAYS_INLINE uint16_t load16(const CpuCore& c, uint32_t base, uint16_t off) {
  return load16(c, Place{c.mem + base, wordLimitFrom(base), off});
}
RTS86_ALWAYS_INLINE void store16(CpuCore& c, uint32_t base, uint16_t off, uint16_t v) {
  store16(c, Place{c.mem + base, wordLimitFrom(base), off}, v);
}
template <typename T>
RTS86_ALWAYS_INLINE T load(const CpuCore& c, uint32_t base, uint16_t off) {
  if constexpr (sizeof(T) == 1) {
    return load8(c, base, off);
  } else {
    return load16(c, base, off);
  }
}
template <typename T>
RTS86_ALWAYS_INLINE void store(CpuCore& c, uint32_t base, uint16_t off, T v) {
  if constexpr (sizeof(T) == 1) {
    store8(c, base, off, v);
  } else {
    store16(c, base, off, v);
  }
}

// ---- Instruction fetch (IP wraps inside CS) -----------------------------------------

RTS86_ALWAYS_INLINE uint8_t fetch8(const CpuCore& c, uint16_t& ip) {
  const uint8_t b = load8(c, segBase(c, SEG_CS), ip);
  ip = static_cast<uint16_t>(ip + 1);
  return b;
}
RTS86_ALWAYS_INLINE uint16_t fetch16(const CpuCore& c, uint16_t& ip) {
  const uint16_t w = load16(c, segBase(c, SEG_CS), ip);
  ip = static_cast<uint16_t>(ip + 2);
  return w;
}
template <typename T>
RTS86_ALWAYS_INLINE T fetch(const CpuCore& c, uint16_t& ip) {
  if constexpr (sizeof(T) == 1) {
    return fetch8(c, ip);
  } else {
    return fetch16(c, ip);
  }
}
// An 8-bit immediate sign-extended to a word.
RTS86_ALWAYS_INLINE uint16_t fetchSigned8(const CpuCore& c, uint16_t& ip) {
  return static_cast<uint16_t>(static_cast<int8_t>(fetch8(c, ip)));
}

// ---- Stack (always SS, SP wraps inside the segment) ----------------------------------

// SP and BP go through their word (StackPair.h) wherever the stack is worked.
RTS86_ALWAYS_INLINE void push16(CpuCore& c, uint16_t v) {
  const uint32_t pair = spMovedBy<-2>(stackPair(c.regs));
  setStackPair(c.regs, pair);
  store16(c, placeIn(c, SEG_SS, spOf(pair)), v);
}
RTS86_ALWAYS_INLINE uint16_t pop16(CpuCore& c) {
  const uint32_t pair = stackPair(c.regs);
  const uint16_t v = load16(c, placeIn(c, SEG_SS, spOf(pair)));
  setStackPair(c.regs, spMovedBy<2>(pair));
  return v;
}
// POP of word register R; POP SP leaves SP at the popped value.
template <unsigned R>
RTS86_ALWAYS_INLINE void popIntoRegister(CpuCore& c) {
  if constexpr (R == REG_SP || R == REG_BP) {
    const uint32_t pair = stackPair(c.regs);
    const uint16_t v = load16(c, placeIn(c, SEG_SS, spOf(pair)));
    setStackPair(c.regs, R == REG_SP ? withSp(pair, v) : withBp(spMovedBy<2>(pair), v));
  } else {
    const uint16_t v = pop16(c);
    reg16(c, R) = v;
  }
}
// SP moved by `by` bytes (the release of RET n and RETF n): the whole word written.
RTS86_ALWAYS_INLINE void moveSp(CpuCore& c, uint16_t by) {
  setStackPair(c.regs, spMovedBy(stackPair(c.regs), by));
}

// FLAGS as the processor keeps them: bits 1 and 12-15 set, bits 3 and 5 clear.
RTS86_ALWAYS_INLINE uint16_t normalisedFlags(uint16_t v) {
  return static_cast<uint16_t>((v & FLAGS_WRITABLE) | FLAGS_FIXED_ONES);
}
// FLAGS as they stand: regs.flags with the arithmetic flags merged in.
RTS86_ALWAYS_INLINE uint16_t currentFlags(const CpuCore& c) {
  return normalisedFlags(static_cast<uint16_t>((c.regs.flags & ~flag::ARITHMETIC) | c.arith));
}
// Merges the arithmetic flags into regs.flags and returns FLAGS.
RTS86_ALWAYS_INLINE uint16_t materialiseFlags(CpuCore& c) {
  c.regs.flags = currentFlags(c);
  return c.regs.flags;
}
// Sets FLAGS to v (normalised), the arithmetic flags included.
RTS86_ALWAYS_INLINE void loadFlags(CpuCore& c, uint16_t v) {
  c.regs.flags = normalisedFlags(v);
  c.arith = static_cast<uint16_t>(c.regs.flags & flag::ARITHMETIC);
}

// ---- Interrupts (Interrupts.cpp) ----------------------------------------------------

// IP, CS, FLAGS from the stack, as IRET takes them.
RTS86_ALWAYS_INLINE void popInterruptFrame(CpuCore& c) {
  const uint32_t pair = stackPair(c.regs);
  const uint16_t sp = spOf(pair);
  if (inOnePiece(c, SEG_SS, sp, 6)) [[likely]] {
    // The frame read at once where it wraps neither inside SS nor at 1 MiB.
    std::array<uint16_t, 3> frame;
    std::memcpy(frame.data(), c.segStarts[SEG_SS] + sp, 6);
    setStackPair(c.regs, spMovedBy<6>(pair));
    c.regs.ip = frame[0];
    setSegment(c, SEG_CS, frame[1]);
    loadFlags(c, frame[2]);
  } else {
    c.regs.ip = pop16(c);
    setSegment(c, SEG_CS, pop16(c));
    loadFlags(c, pop16(c));
  }
  if (c.regs.flags & flag::TF) c.attentionBits |= attention::RECHECK;
}

// The vector table's entry n (offset low, segment high).
RTS86_ALWAYS_INLINE uint32_t vectorAt(const CpuCore& c, uint8_t n) {
  uint32_t raw;
  std::memcpy(&raw, c.mem + 4u * n, 4);
  return raw;
}

// Where the six bytes of an interrupt frame below SS:`sp` lie in memory, where they wrap
// neither inside SS nor at 1 MiB; nullptr where they would wrap.
RTS86_ALWAYS_INLINE uint8_t* frameBelow(const CpuCore& c, uint16_t sp) {
  const auto below = static_cast<uint16_t>(sp - 6);
  return inOnePiece(c, SEG_SS, below, 6) ? c.segStarts[SEG_SS] + below : nullptr;
}
// Writes the frame of an interrupt (`ip`, `cs`, `flags`) at `at` (frameBelow), with one look
// at the code map for all of it: returns whether it reached decoded code, which the caller
// then tells (codeStored).
RTS86_ALWAYS_INLINE bool writeFrameAt(uint8_t* at, uint16_t ip, uint16_t cs, uint16_t flags) {
  const uint32_t ipCs = ip | (uint32_t{cs} << 16);
  std::memcpy(at, &ipCs, 4);
  std::memcpy(at + 4, &flags, 2);
  uint32_t marksLow;
  uint16_t marksHigh;
  std::memcpy(&marksLow, marksOf(at), 4);
  std::memcpy(&marksHigh, marksOf(at + 4), 2);
  return (marksLow | marksHigh) != 0;
}

// Writes the frame of an interrupt (regs.ip, CS, `flags`) in the six bytes below SS:SP,
// SP left as it is, where they wrap neither inside SS nor at 1 MiB; returns false,
// nothing written, where they would wrap.
RTS86_ALWAYS_INLINE bool writeFrameBelowStack(CpuCore& c, uint16_t flags) {
  uint8_t* const at = frameBelow(c, reg16(c, REG_SP));
  if (at == nullptr) [[unlikely]] {
    return false;
  }
  if (writeFrameAt(at, c.regs.ip, c.regs.cs(), flags)) [[unlikely]] {
    codeStored(c, linearOf(c, at), 6);
  }
  return true;
}

// Pushes `flags`, CS and regs.ip word by word, each where its push puts it.
void pushFrameWordByWord(CpuCore& c, uint16_t flags);

// Pushes `flags`, CS and regs.ip, as an interrupt does: at once where the six bytes
// do not wrap, otherwise word by word.
RTS86_ALWAYS_INLINE void pushInterruptFrame(CpuCore& c, uint16_t flags) {
  if (writeFrameBelowStack(c, flags)) [[likely]] {
    setStackPair(c.regs, spMovedBy<-6>(stackPair(c.regs)));
  } else {
    pushFrameWordByWord(c, flags);
  }
}

// Clears IF and TF and loads CS:IP from `raw` (a vector: offset low, segment high).
RTS86_ALWAYS_INLINE void enterThroughVector(CpuCore& c, uint32_t raw) {
  c.regs.flags &= static_cast<uint16_t>(~(flag::IF | flag::TF));
  c.regs.ip = static_cast<uint16_t>(raw);
  setSegment(c, SEG_CS, static_cast<uint16_t>(raw >> 16));
}

// Pushes FLAGS, CS and regs.ip, clears IF and TF, and loads CS:IP from `raw`.
RTS86_ALWAYS_INLINE void pushFrameAndJump(CpuCore& c, uint32_t raw) {
  pushInterruptFrame(c, materialiseFlags(c));
  enterThroughVector(c, raw);
}

// Delivers interrupt n as the processor does, with regs.cs:ip as the return address:
// the registered host entry of its vector is called directly, otherwise the frame is
// pushed and CS:IP loaded from the vector table.
void raiseInterrupt(CpuCore& c, uint8_t n);
// Pushes FLAGS, CS, IP, clears IF and TF, loads CS:IP from vector n; no host entry check.
void deliverThroughVector(CpuCore& c, uint8_t n);
// Applies an entry's outcome other than Continue.
void applyEntryOutcome(CpuCore& c, EntryOutcome outcome);
// What follows an entry's call that did not return resume() with TF clear and no stop
// requested: the outcome applied, and the run loop asked to look where TF is set or a
// stop was requested.
void afterUnusualEntryCall(CpuCore& c, EntryOutcome outcome);
// Takes up what lives outside the register file while instructions run (the arithmetic
// flags, the segment bases) from regs, which holds everything outside run() and while a
// host entry runs.
RTS86_ALWAYS_INLINE void takeUpRegisterFile(CpuCore& c) {
  loadFlags(c, c.regs.flags);
  takeUpSegmentBases(c);
}
// Calls the function of a host entry (FLAGS whole in regs.flags while it runs), as if
// the entry had no countdown. Returns true where it returned resume() and nothing asks
// the run loop to look (TF clear, no stop requested): nothing else is to be done.
// Otherwise afterUnusualEntryCall has done the rest, and it returns false.
RTS86_ALWAYS_INLINE bool callEntryFunction(CpuCore& c, const HostEntryRecord& entry) {
  materialiseFlags(c);
  const uint64_t segments = segmentsAsLoaded(c);
  const EntryOutcome outcome = entry.fn(entry.context, c.owner);
  if (segmentsAsLoaded(c) != segments) [[unlikely]] {
    takeUpSegmentBases(c);
  }
  loadFlags(c, c.regs.flags);
  if (outcome.action == EntryOutcome::Action::Continue && (c.regs.flags & flag::TF) == 0 &&
      !c.stopRequested.load(std::memory_order_relaxed)) [[likely]] {
    return true;
  }
  afterUnusualEntryCall(c, outcome);
  return false;
}
// Calls a host entry and applies its outcome; a counted entry whose countdown stays above
// 0 only stores it. TF set or a stop requested asks the run loop to look.
RTS86_ALWAYS_INLINE void callHostEntry(CpuCore& c, const HostEntryRecord& entry) {
  const auto count =
      entry.counted
          ? static_cast<uint16_t>(c.memory.read16(entry.counterSegment, entry.counterOffset) - 1)
          : uint16_t{0};
  if (static_cast<int16_t>(count) > 0) {
    c.memory.write16(entry.counterSegment, entry.counterOffset, count);
    if ((c.regs.flags & flag::TF) != 0 || c.stopRequested.load(std::memory_order_relaxed)) {
      c.attentionBits |= attention::RECHECK;
    }
  } else {
    (void)callEntryFunction(c, entry);
  }
}
// The undefined-opcode interrupt, its return address the instruction's first byte.
// Returns the IP to go on at.
uint16_t undefinedOpcode(CpuCore& c, uint16_t ip);

// Runs the instruction at `ip` (its first byte) through the opcode table; returns the IP
// to go on at.
RTS86_ALWAYS_INLINE uint16_t interpretInstruction(CpuCore& c, uint16_t ip) {
  c.instrStart = ip;
  const uint8_t op = load8(c, segBase(c, SEG_CS), ip);
  return c.table[op](c, static_cast<uint16_t>(ip + 1));
}

// Raises interrupt n from a handler, with `ip` as the return address; returns the IP to
// go on at.
RTS86_ALWAYS_INLINE uint16_t interruptAt(CpuCore& c, uint16_t ip, uint8_t n) {
  c.regs.ip = ip;
  raiseInterrupt(c, n);
  return c.regs.ip;
}

// ---- Opcode table (one installer per family) ----------------------------------------

using OpcodeTable = std::array<OpHandler, 256>;
void installAluOps(OpcodeTable& t);
void installMoveOps(OpcodeTable& t);
void installStackOps(OpcodeTable& t);
void installControlOps(OpcodeTable& t);
void installStringOps(OpcodeTable& t);
void installShiftOps(OpcodeTable& t);
void installMulDivOps(OpcodeTable& t);
void installBcdOps(OpcodeTable& t);
void installInterruptOps(OpcodeTable& t);
void installPrefixOps(OpcodeTable& t);
void installMiscOps(OpcodeTable& t);
void install186Ops(OpcodeTable& t);

}  // namespace rts86::host
