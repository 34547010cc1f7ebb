// The prefixes: segment overrides (26h ES, 2Eh CS, 36h SS, 3Eh DS), LOCK (F0h, no effect
// on a single processor), REPNE (F2h) and REP/REPE (F3h). A prefix and its instruction
// are one instruction: no trap comes between them. Of several segment prefixes the last
// counts, and so of several repeat prefixes. A redundant prefix (one of a kind the
// instruction already has: segment, repeat or LOCK) counts as an instruction of its own,
// so that a long chain of them is work the run loop's budget sees.

#include <array>

#include "host/cpu/CpuCore.h"

namespace rts86::host {
namespace {

// A segment full of prefixes would never reach an instruction; after this many the
// instruction ends where it is and the next one goes on scanning, so run control still
// sees instructions pass.
constexpr unsigned kMaxPrefixes = 0x10000;

// Applies prefix byte `op` to the decoding state; false if `op` is not a prefix.
RTS86_ALWAYS_INLINE bool applyPrefix(CpuCore& c, uint8_t op) {
  switch (op) {
    case 0x26:
      c.dataSeg = c.stackSeg = SEG_ES;
      return true;
    case 0x2E:
      c.dataSeg = c.stackSeg = SEG_CS;
      return true;
    case 0x36:
      c.dataSeg = c.stackSeg = SEG_SS;
      return true;
    case 0x3E:
      c.dataSeg = c.stackSeg = SEG_DS;
      return true;
    case 0xF2:
    case 0xF3:
      c.rep = op;
      return true;
    case 0xF0:
      return true;
    default:
      return false;
  }
}

// The kind of each prefix byte as a bit (0 for a byte that is no prefix).
constexpr uint8_t kSegmentKind = 1, kRepeatKind = 2, kLockKind = 4;
constexpr std::array<uint8_t, 256> makePrefixKinds() {
  std::array<uint8_t, 256> t{};
  for (const unsigned op : {0x26u, 0x2Eu, 0x36u, 0x3Eu}) t[op] = kSegmentKind;
  t[0xF2] = t[0xF3] = kRepeatKind;
  t[0xF0] = kLockKind;
  return t;
}
constexpr std::array<uint8_t, 256> kPrefixKind = makePrefixKinds();

// The instruction after prefix P: further prefixes are applied in a loop (never by
// recursion, whatever their number), then its handler runs, then the state is reset.
template <uint8_t P>
uint16_t prefix(CpuCore& c, uint16_t ip) {
  applyPrefix(c, P);
  uint8_t op = fetch8(c, ip);
  int64_t redundant = 0;
  if (kPrefixKind[op] != 0) [[unlikely]] {
    unsigned count = 1;
    uint8_t kinds = kPrefixKind[P];
    while (applyPrefix(c, op)) {
      redundant += (kinds & kPrefixKind[op]) != 0;
      kinds |= kPrefixKind[op];
      if (++count > kMaxPrefixes) {
        op = 0x90;  // as a NOP: the scan resumes at IP with the next instruction
        break;
      }
      op = fetch8(c, ip);
    }
  }
  ip = c.table[op](c, ip);
  c.budget -= redundant;  // after the instruction, whose repetitions see the budget whole
  c.dataSeg = SEG_DS;
  c.stackSeg = SEG_SS;
  c.rep = 0;
  return ip;
}

}  // namespace

void installPrefixOps(OpcodeTable& t) {
  t[0x26] = prefix<0x26>;
  t[0x2E] = prefix<0x2E>;
  t[0x36] = prefix<0x36>;
  t[0x3E] = prefix<0x3E>;
  t[0xF0] = prefix<0xF0>;
  t[0xF2] = prefix<0xF2>;
  t[0xF3] = prefix<0xF3>;
}

}  // namespace rts86::host
