// The string instructions MOVS, CMPS, STOS, LODS, SCAS and the 80186's INS and OUTS,
// single or repeated (REP/REPE F3h, REPNE F2h).
//
// The source is DS:SI (DS replaceable by a segment prefix), the destination ES:DI; SI and
// DI step by the operand size, down when DF is set, wrapping inside their segments. A
// repeated instruction runs until CX is 0 (CMPS and SCAS also stop when ZF differs from
// the prefix's condition). Each repetition counts as one instruction: it runs at most as
// many as the run loop's budget holds (one while single-stepping), and when that ends it
// first leaves IP at its first prefix, CX counted down, so that the run loop can take an
// interrupt or a stop between repetitions, as the 8086 does, and the instruction resumes
// with all of its prefixes (the 8086 resumed with the last prefix only; nothing relies on
// losing the others).

#include <algorithm>
#include <cstring>

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/PortAccess.h"
#include "host/cpu/StringSearch.h"

namespace rts86::host {
namespace {

enum class StrOp : uint8_t { Movs, Cmps, Stos, Lods, Scas, Ins, Outs };

template <typename T>
RTS86_ALWAYS_INLINE uint16_t stepSize(const CpuCore& c) {
  return flagSet(c, flag::DF) ? static_cast<uint16_t>(-static_cast<int>(sizeof(T)))
                              : static_cast<uint16_t>(sizeof(T));
}

template <StrOp Op, typename T>
RTS86_ALWAYS_INLINE void iteration(CpuCore& c) {
  uint16_t& si = reg16(c, REG_SI);
  uint16_t& di = reg16(c, REG_DI);
  const uint16_t step = stepSize<T>(c);
  const uint32_t src = segBase(c, c.dataSeg);
  const uint32_t dst = segBase(c, SEG_ES);
  if constexpr (Op == StrOp::Movs) {
    store<T>(c, dst, di, load<T>(c, src, si));
  } else if constexpr (Op == StrOp::Cmps) {
    subFlags<T>(c, load<T>(c, src, si), load<T>(c, dst, di), 0);
  } else if constexpr (Op == StrOp::Stos) {
    store<T>(c, dst, di, reg<T>(c, REG_AX));
  } else if constexpr (Op == StrOp::Lods) {
    reg<T>(c, REG_AX) = load<T>(c, src, si);
  } else if constexpr (Op == StrOp::Scas) {
    subFlags<T>(c, reg<T>(c, REG_AX), load<T>(c, dst, di), 0);
  } else if constexpr (Op == StrOp::Ins) {
    store<T>(c, dst, di, portIn<T>(c, reg16(c, REG_DX)));
  } else {
    portOut<T>(c, reg16(c, REG_DX), load<T>(c, src, si));
  }
  constexpr bool usesSi =
      Op == StrOp::Movs || Op == StrOp::Cmps || Op == StrOp::Lods || Op == StrOp::Outs;
  constexpr bool usesDi = Op != StrOp::Lods && Op != StrOp::Outs;
  if constexpr (usesSi) si = static_cast<uint16_t>(si + step);
  if constexpr (usesDi) di = static_cast<uint16_t>(di + step);
}

// Whether `count` elements forward from off stay inside the segment and below 1 MiB.
RTS86_ALWAYS_INLINE bool fitsForward(uint32_t base, uint16_t off, uint32_t bytes) {
  return uint32_t{off} + bytes <= 0x10000u && base + off + bytes <= AddressSpace::kSize;
}

// `bytes` of elements v from dst.
template <typename T>
RTS86_ALWAYS_INLINE void fill(uint8_t* dst, T v, uint32_t bytes) {
  if constexpr (sizeof(T) == 1) {
    std::memset(dst, v, bytes);
  } else {
    for (uint32_t i = 0; i < bytes; i += 2) std::memcpy(dst + i, &v, 2);
  }
}

// `count` repetitions of REP MOVS or REP STOS upward without any wrap: done on the raw
// bytes at once, with the effect of the element-by-element copy (an overlapping forward
// copy repeats a pattern). CX is counted down by `count`.
template <StrOp Op, typename T>
RTS86_ALWAYS_INLINE bool bulkRepeat(CpuCore& c, uint16_t count) {
  const uint32_t bytes = uint32_t{count} * sizeof(T);
  uint16_t& si = reg16(c, REG_SI);
  uint16_t& di = reg16(c, REG_DI);
  const uint32_t dstBase = segBase(c, SEG_ES);
  if (!fitsForward(dstBase, di, bytes)) return false;
  uint8_t* dst = c.mem + dstBase + di;
  if constexpr (Op == StrOp::Movs) {
    const uint32_t srcBase = segBase(c, c.dataSeg);
    if (!fitsForward(srcBase, si, bytes)) return false;
    const uint8_t* src = c.mem + srcBase + si;
    if (dst <= src || dst >= src + bytes) {
      std::memmove(dst, src, bytes);
    } else {
      for (uint32_t i = 0; i < bytes; i += sizeof(T)) {
        T v;
        std::memcpy(&v, src + i, sizeof(T));
        std::memcpy(dst + i, &v, sizeof(T));
      }
    }
    si = static_cast<uint16_t>(si + bytes);
    storedBlock(c, dstBase + di, bytes);
  } else {
    fill<T>(dst, reg<T>(c, REG_AX), bytes);
    storedBlock(c, dstBase + di, bytes);
  }
  di = static_cast<uint16_t>(di + bytes);
  reg16(c, REG_CX) = static_cast<uint16_t>(reg16(c, REG_CX) - count);
  return true;
}

// Whether `bytes` of elements of T downward from the one at off (the lowest at
// off + size - bytes) stay inside the segment and below 1 MiB.
template <typename T>
RTS86_ALWAYS_INLINE bool fitsBackward(uint32_t base, uint16_t off, uint32_t bytes) {
  const uint32_t end = uint32_t{off} + sizeof(T);
  return end >= bytes && end <= 0x10000u && base + end <= AddressSpace::kSize;
}

// `count` repetitions of REP MOVS or REP STOS downward (DF set) without any wrap, as
// bulkRepeat does them upward. Copied from the top down, the elements come out as
// memmove would leave them, but where the destination starts below the source and
// overlaps it (a pattern would repeat): that is left to the element-by-element loop.
template <StrOp Op, typename T>
RTS86_ALWAYS_INLINE bool bulkRepeatDown(CpuCore& c, uint16_t count) {
  const uint32_t bytes = uint32_t{count} * sizeof(T);
  uint16_t& si = reg16(c, REG_SI);
  uint16_t& di = reg16(c, REG_DI);
  const uint32_t dstBase = segBase(c, SEG_ES);
  if (!fitsBackward<T>(dstBase, di, bytes)) return false;
  const uint32_t lowest = dstBase + di + uint32_t{sizeof(T)} - bytes;
  uint8_t* dst = c.mem + lowest;
  if constexpr (Op == StrOp::Movs) {
    const uint32_t srcBase = segBase(c, c.dataSeg);
    if (!fitsBackward<T>(srcBase, si, bytes)) return false;
    const uint8_t* src = c.mem + srcBase + si + sizeof(T) - bytes;
    if (dst < src && dst + bytes > src) return false;
    std::memmove(dst, src, bytes);
    si = static_cast<uint16_t>(si - bytes);
  } else {
    fill<T>(dst, reg<T>(c, REG_AX), bytes);
  }
  storedBlock(c, lowest, bytes);
  di = static_cast<uint16_t>(di - bytes);
  reg16(c, REG_CX) = static_cast<uint16_t>(reg16(c, REG_CX) - count);
  return true;
}

// Up to `count` repetitions of REPE CMPS downward without any wrap, as bulkSearch does
// them upward.
template <typename T>
RTS86_ALWAYS_INLINE uint32_t bulkCompareDown(CpuCore& c, uint16_t count, bool& ended) {
  const uint32_t bytes = uint32_t{count} * sizeof(T);
  uint16_t& si = reg16(c, REG_SI);
  uint16_t& di = reg16(c, REG_DI);
  const uint32_t srcBase = segBase(c, c.dataSeg);
  const uint32_t dstBase = segBase(c, SEG_ES);
  if (!fitsBackward<T>(srcBase, si, bytes) || !fitsBackward<T>(dstBase, di, bytes)) return 0;
  // The lowest element of each block; the comparison runs from the highest down.
  const uint8_t* src = c.mem + srcBase + si + sizeof(T) - bytes;
  const uint8_t* dst = c.mem + dstBase + di + sizeof(T) - bytes;
  const uint32_t found = lastUnequal<T>(src, dst, count);
  ended = found < count;
  const uint32_t done = ended ? found + 1 : count;
  const uint32_t last = bytes - done * uint32_t{sizeof(T)};
  T a, b;
  std::memcpy(&a, src + last, sizeof(T));
  std::memcpy(&b, dst + last, sizeof(T));
  subFlags<T>(c, a, b, 0);
  const auto retreat = static_cast<uint16_t>(done * uint32_t{sizeof(T)});
  si = static_cast<uint16_t>(si - retreat);
  di = static_cast<uint16_t>(di - retreat);
  reg16(c, REG_CX) = static_cast<uint16_t>(reg16(c, REG_CX) - done);
  return done;
}

// Up to `count` repetitions of REPE/REPNE CMPS or SCAS upward, and of REPE CMPS
// downward, without any wrap: the first element that ends the repetition is found at
// once (memcmp- or memchr-like), and the flags come from comparing it, as its repetition
// would set them. Returns the repetitions run (0: not done here), and whether the
// condition ended them.
template <StrOp Op, typename T>
RTS86_ALWAYS_INLINE uint32_t bulkSearch(CpuCore& c, uint16_t count, bool& ended) {
  if (flagSet(c, flag::DF)) {
    if constexpr (Op == StrOp::Cmps) {
      if (c.rep == 0xF3) return bulkCompareDown<T>(c, count, ended);
    }
    return 0;
  }
  const uint32_t bytes = uint32_t{count} * sizeof(T);
  uint16_t& si = reg16(c, REG_SI);
  uint16_t& di = reg16(c, REG_DI);
  const uint32_t dstBase = segBase(c, SEG_ES);
  if (!fitsForward(dstBase, di, bytes)) return 0;
  const uint8_t* dst = c.mem + dstBase + di;
  const bool stopOnEqual = c.rep == 0xF2;
  uint32_t found;
  T a, b;
  if constexpr (Op == StrOp::Cmps) {
    const uint32_t srcBase = segBase(c, c.dataSeg);
    if (!fitsForward(srcBase, si, bytes)) return 0;
    const uint8_t* src = c.mem + srcBase + si;
    found = stopOnEqual ? firstEqual<T>(src, dst, count) : firstUnequal<T>(src, dst, count);
    const uint32_t last = found < count ? found : count - 1u;
    std::memcpy(&a, src + last * sizeof(T), sizeof(T));
    std::memcpy(&b, dst + last * sizeof(T), sizeof(T));
  } else {
    a = reg<T>(c, REG_AX);
    found = stopOnEqual ? firstValue<T>(dst, a, count) : firstNotValue<T>(dst, a, count);
    const uint32_t last = found < count ? found : count - 1u;
    std::memcpy(&b, dst + last * sizeof(T), sizeof(T));
  }
  ended = found < count;
  const uint32_t done = ended ? found + 1 : count;
  subFlags<T>(c, a, b, 0);
  const auto advance = static_cast<uint16_t>(done * sizeof(T));
  if constexpr (Op == StrOp::Cmps) si = static_cast<uint16_t>(si + advance);
  di = static_cast<uint16_t>(di + advance);
  reg16(c, REG_CX) = static_cast<uint16_t>(reg16(c, REG_CX) - done);
  return done;
}

template <StrOp Op, typename T>
uint16_t stringInstruction(CpuCore& c, uint16_t ip) {
  if constexpr (Op == StrOp::Ins || Op == StrOp::Outs) {
    c.regs.ip = ip;  // the devices see the instruction after, as with IN and OUT
  }
  if (c.rep == 0) {
    iteration<Op, T>(c);
    return ip;
  }
  uint16_t& cx = reg16(c, REG_CX);
  if (cx == 0) return ip;
  if constexpr (Op == StrOp::Movs || Op == StrOp::Stos) {
    const auto count = static_cast<uint16_t>(std::min<int64_t>(cx, c.budget));
    const bool done =
        flagSet(c, flag::DF) ? bulkRepeatDown<Op, T>(c, count) : bulkRepeat<Op, T>(c, count);
    if (done) {
      c.budget -= count - 1;
      return cx == 0 ? ip : c.instrStart;
    }
  }
  constexpr bool testsZf = Op == StrOp::Cmps || Op == StrOp::Scas;
  if constexpr (testsZf) {
    const auto count = static_cast<uint16_t>(std::min<int64_t>(cx, c.budget));
    bool ended = false;
    if (const uint32_t done = bulkSearch<Op, T>(c, count, ended)) {
      c.budget -= done - 1;
      return ended || cx == 0 ? ip : c.instrStart;
    }
  }
  const bool stopOnZf = c.rep == 0xF2;  // REPNE stops on equal, REPE on not equal
  // The first repetition is the instruction's own count; each further one takes one more.
  const int64_t allowed = c.budget;
  int64_t done = 0;
  for (;;) {
    iteration<Op, T>(c);
    ++done;
    cx = static_cast<uint16_t>(cx - 1);
    if (cx == 0) break;
    if constexpr (testsZf) {
      if (flagSet(c, flag::ZF) == stopOnZf) break;
    }
    if (done == allowed) {
      c.budget -= done - 1;
      return c.instrStart;  // yield; the instruction runs on from here
    }
  }
  c.budget -= done - 1;
  return ip;
}

template <StrOp Op>
void installPair(OpcodeTable& t, uint8_t byteOpcode) {
  t[byteOpcode] = stringInstruction<Op, uint8_t>;
  t[byteOpcode + 1] = stringInstruction<Op, uint16_t>;
}

}  // namespace

void installStringOps(OpcodeTable& t) {
  installPair<StrOp::Movs>(t, 0xA4);
  installPair<StrOp::Cmps>(t, 0xA6);
  installPair<StrOp::Stos>(t, 0xAA);
  installPair<StrOp::Lods>(t, 0xAC);
  installPair<StrOp::Scas>(t, 0xAE);
  installPair<StrOp::Ins>(t, 0x6C);
  installPair<StrOp::Outs>(t, 0x6E);
}

}  // namespace rts86::host
