// MOVS, CMPS, SCAS, LODS, STOS, INS, OUTS, single and repeated. A repeated instruction
// is followed by HLT and run to it, since a run of one instruction is one repetition.

#include <algorithm>

#include "tests/cpu/StringFixture.h"

namespace rts86::host::test {
namespace {

// A segment with nothing laid in it, for DS where a prefix names the source's segment.
constexpr uint16_t kOtherSeg = 0x6000;

TEST_F(StringTest, RepMovsbCopiesUpward) {
  load({0xF3, 0xA4, 0xF4});
  fill(kDataSeg, 0x0010, {1, 2, 3, 4, 5});
  regs.si() = 0x0010;
  regs.di() = 0x0020;
  regs.cx() = 5;
  runToHalt();
  EXPECT_EQ(bytesAt(kExtraSeg, 0x0020, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(regs.si(), 0x0015);
  EXPECT_EQ(regs.di(), 0x0025);
  EXPECT_EQ(regs.cx(), 0);
  EXPECT_EQ(regs.ip, kCodeStart + 3);
}

TEST_F(StringTest, OverlappingForwardCopyRepeatsThePattern) {
  load({0xF3, 0xA4, 0xF4});
  regs.es() = kDataSeg;
  fill(kDataSeg, 0x0000, {0xAB, 0, 0, 0, 0});
  regs.si() = 0;
  regs.di() = 1;
  regs.cx() = 4;
  runToHalt();
  EXPECT_EQ(bytesAt(kDataSeg, 0, 5), (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB}));
}

TEST_F(StringTest, OverlappingWordCopyMovesWholeWords) {
  load({0xF3, 0xA5, 0xF4});
  regs.es() = kDataSeg;
  fill(kDataSeg, 0x0000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  regs.si() = 0;
  regs.di() = 1;
  regs.cx() = 2;
  runToHalt();
  EXPECT_EQ(bytesAt(kDataSeg, 0, 6), (std::vector<uint8_t>{0x11, 0x11, 0x22, 0x22, 0x44, 0x66}));
}

TEST_F(StringTest, RepMovswDownward) {
  load({0xFD, 0xF3, 0xA5, 0xF4});  // std; rep movsw
  mem.write16(kDataSeg, 0x0100, 0xAAAA);
  mem.write16(kDataSeg, 0x0102, 0xBBBB);
  regs.si() = 0x0102;
  regs.di() = 0x0202;
  regs.cx() = 2;
  runToHalt();
  EXPECT_EQ(mem.read16(kExtraSeg, 0x0200), 0xAAAA);
  EXPECT_EQ(mem.read16(kExtraSeg, 0x0202), 0xBBBB);
  EXPECT_EQ(regs.si(), 0x00FE);
  EXPECT_EQ(regs.di(), 0x01FE);
}

TEST_F(StringTest, SegmentPrefixReplacesSourceSegmentOnly) {
  load({0x26, 0xF3, 0xA4, 0xF4});  // es: rep movsb
  fill(kExtraSeg, 0x0010, {7, 8, 9});
  regs.si() = 0x0010;
  regs.di() = 0x0040;
  regs.cx() = 3;
  runToHalt();
  EXPECT_EQ(bytesAt(kExtraSeg, 0x0040, 3), (std::vector<uint8_t>{7, 8, 9}));
}

TEST_F(StringTest, SourceWordStraddlingSegmentEndWraps) {
  load({0xF3, 0xA5, 0xF4});
  mem.write8(kDataSeg, 0xFFFF, 0x34);
  mem.write8(kDataSeg, 0x0000, 0x12);
  mem.write8(kDataSeg, 0x0001, 0x56);
  regs.si() = 0xFFFF;
  regs.di() = 0x0010;
  regs.cx() = 1;
  runToHalt();
  EXPECT_EQ(mem.read16(kExtraSeg, 0x0010), 0x1234);
  EXPECT_EQ(regs.si(), 0x0001);
}

TEST_F(StringTest, RepeCmpsbStopsAtFirstDifference) {
  load({0xF3, 0xA6, 0xF4});
  fill(kDataSeg, 0x0000, {'a', 'b', 'c', 'd'});
  fill(kExtraSeg, 0x0000, {'a', 'b', 'x', 'd'});
  regs.si() = 0;
  regs.di() = 0;
  regs.cx() = 4;
  runToHalt();
  EXPECT_EQ(regs.cx(), 1);
  EXPECT_EQ(regs.si(), 3);
  EXPECT_EQ(regs.di(), 3);
  EXPECT_FALSE(regs.test(flag::ZF));
  EXPECT_TRUE(regs.test(flag::CF));  // 'c' < 'x'
}

TEST_F(StringTest, RepneScasbFindsTheByte) {
  load({0xF2, 0xAE, 0xF4});
  fill(kExtraSeg, 0x0000, {1, 2, 3, 0, 5});
  regs.di() = 0;
  regs.cx() = 5;
  regs.ax() = 0;
  runToHalt();
  EXPECT_EQ(regs.di(), 4);
  EXPECT_EQ(regs.cx(), 1);
  EXPECT_TRUE(regs.test(flag::ZF));
}

TEST_F(StringTest, RepeScaswRunsOutOfCount) {
  load({0xF3, 0xAF, 0xF4});
  regs.di() = 0;
  regs.cx() = 3;
  regs.ax() = 0;  // memory is all zeros: equal every time
  runToHalt();
  EXPECT_EQ(regs.cx(), 0);
  EXPECT_EQ(regs.di(), 6);
  EXPECT_TRUE(regs.test(flag::ZF));
}

TEST_F(StringTest, RepWithZeroCountDoesNothing) {
  load({0xF3, 0xA6, 0xF3, 0xA4});
  regs.cx() = 0;
  regs.flags = 0xF002 | flag::CF;
  step(2);
  EXPECT_EQ(regs.si(), 0);
  EXPECT_EQ(regs.di(), 0);
  EXPECT_EQ(regs.flags, 0xF002 | flag::CF);
}

TEST_F(StringTest, LodsAndStosSingle) {
  load({0xAD, 0xAA, 0xAB});  // lodsw; stosb; stosw
  mem.write16(kDataSeg, 0x0000, 0x1234);
  step(3);
  EXPECT_EQ(regs.si(), 2);
  EXPECT_EQ(regs.di(), 3);
  EXPECT_EQ(bytesAt(kExtraSeg, 0, 3), (std::vector<uint8_t>{0x34, 0x34, 0x12}));
}

TEST_F(StringTest, RepLodsbKeepsTheLastByte) {
  load({0xF3, 0xAC, 0xF4});
  fill(kDataSeg, 0, {1, 2, 3});
  regs.cx() = 3;
  runToHalt();
  EXPECT_EQ(regs.ax() & 0xFF, 3);
  EXPECT_EQ(regs.si(), 3);
}

TEST_F(StringTest, RepStoswFills) {
  load({0xF3, 0xAB, 0xF4});
  regs.ax() = 0xA55A;
  regs.di() = 0x0001;
  regs.cx() = 3;
  runToHalt();
  EXPECT_EQ(bytesAt(kExtraSeg, 0, 8),
            (std::vector<uint8_t>{0, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0}));
}

TEST_F(StringTest, RepneWithMovsRepeatsLikeRep) {
  load({0xF2, 0xA4, 0xF4});
  fill(kDataSeg, 0, {9, 9});
  regs.cx() = 2;
  runToHalt();
  EXPECT_EQ(regs.cx(), 0);
  EXPECT_EQ(bytesAt(kExtraSeg, 0, 2), (std::vector<uint8_t>{9, 9}));
}

TEST_F(StringTest, InsReadsAllOnesAndOutsConsumesSource) {
  load({0xF3, 0x6C, 0xF4, 0xF3, 0x6F, 0xF4});  // rep insb; hlt; rep outsw; hlt
  regs.cx() = 2;
  runToHalt();
  EXPECT_EQ(bytesAt(kExtraSeg, 0, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0}));
  regs.cx() = 2;
  runToHalt();
  EXPECT_EQ(regs.si(), 4);
  EXPECT_EQ(regs.cx(), 0);
}

TEST_F(StringTest, InswWithoutDevicesStoresAllOnes) {
  load({0xF3, 0x6D, 0xF4});  // rep insw; hlt
  regs.cx() = 2;
  runToHalt();
  EXPECT_EQ(bytesAt(kExtraSeg, 0, 5), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(regs.di(), 4);
}

// INS and OUTS reach the devices at port DX, a word as two byte accesses, as IN and OUT
// do. Reads answer A0h, A1h, ... in turn.
TEST_F(StringTest, InsAndOutsReachTheDevicesAtDx) {
  struct Ports : IoPorts {
    uint8_t in8(uint16_t port) override {
      log.push_back({'i', port, 0});
      return next++;
    }
    void out8(uint16_t port, uint8_t value) override { log.push_back({'o', port, value}); }
    struct Access {
      char kind;
      uint16_t port;
      uint8_t value;
      bool operator==(const Access&) const = default;
    };
    std::vector<Access> log;
    uint8_t next = 0xA0;
  } ports;
  cpu.setIoPorts(&ports);
  // rep insb; hlt; rep outsw; hlt; insw; outsb; hlt
  load({0xF3, 0x6C, 0xF4, 0xF3, 0x6F, 0xF4, 0x6D, 0x6E, 0xF4});
  fill(kDataSeg, 0, {0x11, 0x22, 0x33, 0x44, 0x55});
  regs.dx() = 0x03DA;
  regs.cx() = 3;
  runToHalt();
  regs.cx() = 2;
  runToHalt();
  runToHalt();
  EXPECT_EQ(bytesAt(kExtraSeg, 0, 6), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0}));
  const std::vector<Ports::Access> expected = {
      {'i', 0x3DA, 0},    {'i', 0x3DA, 0},    {'i', 0x3DA, 0},    {'o', 0x3DA, 0x11},
      {'o', 0x3DB, 0x22}, {'o', 0x3DA, 0x33}, {'o', 0x3DB, 0x44}, {'i', 0x3DA, 0},
      {'i', 0x3DB, 0},    {'o', 0x3DA, 0x55}};
  EXPECT_TRUE(ports.log == expected);
  EXPECT_EQ(regs.si(), 5);
  EXPECT_EQ(regs.di(), 5);
}

// Repeated compares and scans stop at the element a planted byte makes the first to end
// them, wherever it lies against the 8-byte steps of the search (the first element, the
// last, a word late in a step), or run out of count.
struct SearchCase {
  const char* name;
  uint8_t opcode;  // with F3h (REPE) or F2h (REPNE)
  uint8_t prefix;
  int planted;  // the byte planted in the destination, -1 for none
};

class RepeatedSearchTest : public CpuFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(RepeatedSearchTest, StopsAtThePlantedElement) {
  const SearchCase& k = GetParam();
  constexpr uint16_t kCount = 40;  // elements
  const bool words = (k.opcode & 1) != 0;
  const unsigned size = words ? 2 : 1;
  const bool scan = k.opcode >= 0xAE;
  const bool untilEqual = k.prefix == 0xF2;
  // Source and destination agree (REPE) or differ (REPNE) everywhere but at `planted`.
  for (unsigned i = 0; i < kCount * size; ++i) {
    const auto base = static_cast<uint8_t>(0x20 + i);
    mem.write8(kDataSeg, static_cast<uint16_t>(0x10 + i), base);
    const uint8_t scanValue = words ? (i % 2 == 0 ? 0x34 : 0x12) : 0x34;
    const uint8_t same = scan ? scanValue : base;
    mem.write8(kExtraSeg, static_cast<uint16_t>(0x30 + i),
               untilEqual ? static_cast<uint8_t>(same ^ 0x80) : same);
  }
  if (k.planted >= 0) {
    // REPNE: the whole element containing `planted` agrees; REPE: that byte differs.
    const auto planted = static_cast<unsigned>(k.planted);
    const unsigned first = untilEqual ? planted / size * size : planted;
    const unsigned end = untilEqual ? first + size : first + 1;
    for (unsigned i = first; i < end; ++i) {
      const uint8_t wanted = scan ? (words && i % 2 ? 0x12 : 0x34) : static_cast<uint8_t>(0x20 + i);
      mem.write8(kExtraSeg, static_cast<uint16_t>(0x30 + i),
                 untilEqual ? wanted : static_cast<uint8_t>(wanted + 1));
    }
  }
  load({k.prefix, k.opcode, 0xF4});
  regs.si() = 0x10;
  regs.di() = 0x30;
  regs.cx() = kCount;
  regs.ax() = 0x1234;
  runToHalt();
  const unsigned done = k.planted >= 0 ? static_cast<unsigned>(k.planted) / size + 1 : kCount;
  EXPECT_EQ(regs.cx(), kCount - done);
  EXPECT_EQ(regs.di(), 0x30 + done * size);
  if (!scan) {
    EXPECT_EQ(regs.si(), 0x10 + done * size);
  }
  // ZF: equal after the last comparison; REPE ends on unequal, REPNE on equal.
  const bool lastEqual = k.planted >= 0 ? untilEqual : !untilEqual;
  EXPECT_EQ(regs.test(flag::ZF), lastEqual);
  if (k.planted >= 0 && !untilEqual) {
    EXPECT_TRUE(regs.test(flag::CF));  // the source (or AX) is below the planted element
  }
}

const SearchCase kSearchCases[] = {
    {"RepeCmpsbFirst", 0xA6, 0xF3, 0},       {"RepeCmpsbSeventh", 0xA6, 0xF3, 7},
    {"RepeCmpsbEighth", 0xA6, 0xF3, 8},      {"RepeCmpsbLast", 0xA6, 0xF3, 39},
    {"RepeCmpsbNone", 0xA6, 0xF3, -1},       {"RepeCmpswHighByte", 0xA7, 0xF3, 17},
    {"RepeCmpswLowByte", 0xA7, 0xF3, 16},    {"RepeCmpswNone", 0xA7, 0xF3, -1},
    {"RepneCmpsbNinth", 0xA6, 0xF2, 9},      {"RepneCmpswNone", 0xA7, 0xF2, -1},
    {"RepneScasbFifteenth", 0xAE, 0xF2, 15}, {"RepneScasbNone", 0xAE, 0xF2, -1},
    {"RepneScaswNone", 0xAF, 0xF2, -1},      {"RepeScasbSixteenth", 0xAE, 0xF3, 16},
    {"RepeScaswHighByte", 0xAF, 0xF3, 33},   {"RepeScaswNone", 0xAF, 0xF3, -1},
    {"RepneScasbLast", 0xAE, 0xF2, 39},      {"RepneScaswFirst", 0xAF, 0xF2, 0},
    {"RepneScaswLast", 0xAF, 0xF2, 79},      {"RepneCmpswFourth", 0xA7, 0xF2, 6},
    {"RepeScaswLateHigh", 0xAF, 0xF3, 37},   {"RepeScaswLateLow", 0xAF, 0xF3, 46},
};

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedSearchTest, ::testing::ValuesIn(kSearchCases), CaseName());

// One string instruction without a repeat prefix, in both directions and at the edges
// of its segments. DS:x holds x + 1 and ES:x holds x + 0x81 (low bytes), so what moved
// shows where it came from.
struct SingleStringCase {
  const char* name;
  std::vector<uint8_t> code;  // the instruction, after CLD or STD
  bool down;
  uint16_t si, di;
  uint16_t siAfter, diAfter;
  int ax = -1;           // AX afterwards, when the instruction loads it
  int stored = -1;       // the word at ES:DI (DI before), when the instruction stores
  int zf = -1, cf = -1;  // after a comparison
};

class SingleStringTest : public StringTest,
                         public ::testing::WithParamInterface<SingleStringCase> {};

TEST_P(SingleStringTest, StepsAndMovesOneElement) {
  const SingleStringCase& k = GetParam();
  for (unsigned x = 0; x < 0x10000; x += 0x100) {
    for (unsigned i = 0; i < 0x100; ++i) {
      mem.write8(kDataSeg, static_cast<uint16_t>(x + i), static_cast<uint8_t>(i + 1));
      mem.write8(kExtraSeg, static_cast<uint16_t>(x + i), static_cast<uint8_t>(i + 0x81));
    }
  }
  std::vector<uint8_t> code{static_cast<uint8_t>(k.down ? 0xFD : 0xFC)};
  code.insert(code.end(), k.code.begin(), k.code.end());
  code.push_back(0xF4);
  load(code);
  regs.si() = k.si;
  regs.di() = k.di;
  regs.ax() = 0x8382;  // agrees with ES:0001, as a word and as a byte
  runToHalt();
  EXPECT_EQ(regs.si(), k.siAfter);
  EXPECT_EQ(regs.di(), k.diAfter);
  if (k.ax >= 0) {
    EXPECT_EQ(regs.ax(), k.ax);
  }
  if (k.stored >= 0) {
    const auto high = static_cast<uint16_t>(k.di + 1);
    EXPECT_EQ(mem.read8(kExtraSeg, k.di) | (mem.read8(kExtraSeg, high) << 8), k.stored);
  }
  if (k.zf >= 0) {
    EXPECT_EQ(regs.test(flag::ZF), k.zf == 1);
  }
  if (k.cf >= 0) {
    EXPECT_EQ(regs.test(flag::CF), k.cf == 1);
  }
}

const SingleStringCase kSingleStrings[] = {
    {"LodsbUp", {0xAC}, false, 0x0010, 0, 0x0011, 0, 0x8311},
    {"LodsbDown", {0xAC}, true, 0x0010, 0, 0x000F, 0, 0x8311},
    {"LodswDownFromZeroWraps", {0xAD}, true, 0x0000, 0, 0xFFFE, 0, 0x0201},
    {"LodswAtFFFFTakesTheHighByteFromZero", {0xAD}, false, 0xFFFF, 0, 0x0001, 0, 0x0100},
    {"LodsbWithEsOverride", {0x26, 0xAC}, false, 0x0004, 0, 0x0005, 0, 0x8385},
    {"StosbUp", {0xAA}, false, 0, 0x0020, 0, 0x0021, -1, 0xA282},
    {"StoswDown", {0xAB}, true, 0, 0x0020, 0, 0x001E, -1, 0x8382},
    {"StoswAtFFFFWraps", {0xAB}, false, 0, 0xFFFF, 0, 0x0001, -1, 0x8382},
    {"MovswUp", {0xA5}, false, 0x0030, 0x0040, 0x0032, 0x0042, -1, 0x3231},
    {"MovsbDown", {0xA4}, true, 0x0030, 0x0040, 0x002F, 0x003F, -1, 0xC231},
    {"MovswFromCsWithOverride", {0x2E, 0xA5}, false, 0x0100, 0x0050, 0x0102, 0x0052, -1, 0x2EFC},
    {"CmpsbUnequalBorrows", {0xA6}, false, 0x0005, 0x0005, 0x0006, 0x0006, -1, -1, 0, 1},
    {"CmpswDownEqualWithEsOverride",
     {0x26, 0xA7},
     true,
     0x0006,
     0x0006,
     0x0004,
     0x0004,
     -1,
     -1,
     1,
     0},
    {"ScasbEqual", {0xAE}, false, 0, 0x0001, 0, 0x0002, -1, -1, 1, 0},
    {"ScaswDownEqual", {0xAF}, true, 0, 0x0001, 0, 0xFFFF, -1, -1, 1, 0},
    {"ScaswUnequal", {0xAF}, false, 0, 0x0004, 0, 0x0006, -1, -1, 0, 1},
    // Of two segment prefixes the last counts (CS:0100h holds the CLD, FCh; SS is zeros).
    {"LodsbWithCsAfterEs", {0x26, 0x2E, 0xAC}, false, 0x0100, 0, 0x0101, 0, 0x83FC},
    {"LodsbWithEsAfterCs", {0x2E, 0x26, 0xAC}, false, 0x0004, 0, 0x0005, 0, 0x8385},
    {"LodsbWithSsAfterEs", {0x26, 0x36, 0xAC}, false, 0x0004, 0, 0x0005, 0, 0x8300},
    // A segment prefix leaves ES:DI alone.
    {"ScasbWithCsPrefixScansEs", {0x2E, 0xAE}, false, 0, 0x0001, 0, 0x0002, -1, -1, 1, 0},
    {"StoswWithCsPrefixStoresToEs", {0x2E, 0xAB}, false, 0, 0x0020, 0, 0x0022, -1, 0x8382},
};

INSTANTIATE_TEST_SUITE_P(Cases, SingleStringTest, ::testing::ValuesIn(kSingleStrings), CaseName());

// REPE CMPS over long blocks, upward and downward: the first difference (in the order
// of the comparison) is found wherever it lies against the steps of the bulk compare
// (8 bytes, 256, 4096), including where the blocks wrap inside their segments and the
// elements are compared one by one.
struct LongCompareCase {
  const char* name;
  bool words;
  bool down;
  uint16_t si, di;
  uint16_t count;
  int planted;            // the element that differs, counted in the comparison's order; -1: none
  bool highByte = false;  // of a word, the byte that differs
  uint16_t ds = kDataSeg, es = kExtraSeg;  // ds: the source's segment
  bool ssSource = false;                   // reached through an SS prefix, DS elsewhere
};

class LongCompareTest : public CpuFixture, public ::testing::WithParamInterface<LongCompareCase> {};

TEST_P(LongCompareTest, StopsAtTheFirstDifference) {
  const LongCompareCase& k = GetParam();
  const unsigned size = k.words ? 2 : 1;
  regs.ds() = k.ssSource ? kOtherSeg : k.ds;
  if (k.ssSource) regs.ss() = k.ds;
  regs.es() = k.es;
  for (unsigned i = 0; i < 0x10000; ++i) {
    const auto v = static_cast<uint8_t>((i * 37) >> 3);
    mem.write8(k.ds, static_cast<uint16_t>(k.si + i), v);
    mem.write8(k.es, static_cast<uint16_t>(k.di + i), v);
  }
  const int stepBytes = k.down ? -static_cast<int>(size) : static_cast<int>(size);
  if (k.planted >= 0) {
    const auto at = static_cast<uint16_t>(k.di + k.planted * stepBytes + (k.highByte ? 1 : 0));
    mem.write8(k.es, at, static_cast<uint8_t>(mem.read8(k.es, at) + 1));
  }
  std::vector<uint8_t> code{static_cast<uint8_t>(k.down ? 0xFD : 0xFC)};
  if (k.ssSource) code.push_back(0x36);
  code.insert(code.end(), {0xF3, static_cast<uint8_t>(k.words ? 0xA7 : 0xA6), 0xF4});
  load(code);
  regs.si() = k.si;
  regs.di() = k.di;
  regs.cx() = k.count;
  runToHalt(200000);
  const unsigned done = k.planted >= 0 ? static_cast<unsigned>(k.planted) + 1 : k.count;
  const auto moved = static_cast<int>(done) * stepBytes;
  EXPECT_EQ(regs.cx(), k.count - done);
  EXPECT_EQ(regs.si(), static_cast<uint16_t>(k.si + moved));
  EXPECT_EQ(regs.di(), static_cast<uint16_t>(k.di + moved));
  EXPECT_EQ(regs.test(flag::ZF), k.planted < 0);
  // The flags come from the last pair compared: CF tells which was below.
  const auto last = static_cast<uint16_t>(moved - stepBytes);
  const auto element = [&](uint16_t seg, uint16_t off) {
    const auto at = static_cast<uint16_t>(off + last);
    return k.words ? mem.read8(seg, at) | (mem.read8(seg, static_cast<uint16_t>(at + 1)) << 8)
                   : mem.read8(seg, at);
  };
  EXPECT_EQ(regs.test(flag::CF), element(k.ds, k.si) < element(k.es, k.di));
}

const LongCompareCase kLongCompares[] = {
    {"BytesUpFirst", false, false, 0x0100, 0x0200, 9000, 0},
    {"BytesUpInsideASpan", false, false, 0x0100, 0x0200, 9000, 300},
    {"BytesUpAfterTwoBigSpans", false, false, 0x0100, 0x0200, 9000, 8195},
    {"BytesUpLast", false, false, 0x0100, 0x0200, 9000, 8999},
    {"BytesUpNone", false, false, 0x0100, 0x0200, 9000, -1},
    {"WordsUpHighByte", true, false, 0x0101, 0x0200, 6000, 2100, true},
    {"WordsUpNone", true, false, 0x0101, 0x0200, 6000, -1},
    {"BytesDownFirst", false, true, 0xF000, 0xE000, 9000, 0},
    {"BytesDownSeventh", false, true, 0xF000, 0xE000, 9000, 7},
    {"BytesDownAfterABigSpan", false, true, 0xF000, 0xE000, 9000, 4100},
    {"BytesDownLast", false, true, 0xF000, 0xE000, 9000, 8999},
    {"BytesDownNone", false, true, 0xF000, 0xE000, 9000, -1},
    {"WordsDownLowByte", true, true, 0xF000, 0xE001, 6000, 2049},
    {"WordsDownHighByte", true, true, 0xF000, 0xE001, 6000, 5999, true},
    {"WordsDownNone", true, true, 0xF000, 0xE001, 6000, -1},
    {"WordsDownFromTheSegmentEnd", true, true, 0xFFFE, 0xFFFE, 0x8000, 0x7FFF},
    {"WordsDownAcrossTheSegmentStart", true, true, 0x0100, 0x0300, 1000, 900, true},
    {"WordsDownAtFFFFStraddlesTheEnd", true, true, 0xFFFF, 0x0400, 100, 0, true},
    {"BytesDownNoneAcrossTheSegmentStart", false, true, 0x0010, 0x2000, 500, -1},
    // In the second half of a span: the span is compared whole.
    {"BytesUpLateInASmallSpan", false, false, 0x0100, 0x0200, 9000, 200},
    {"BytesUpLateInABigSpan", false, false, 0x0100, 0x0200, 9000, 3000},
    {"BytesDownLateInABigSpan", false, true, 0xF000, 0xE000, 9000, 3000},
    // Past the last 8-byte step: a length that is no multiple of 8.
    {"BytesUpInTheTail", false, false, 0x0100, 0x0200, 9005, 9002},
    {"BytesDownInTheTail", false, true, 0xF000, 0xE000, 9005, 9003},
    // A source that wraps inside its segment, and blocks that wrap at the megabyte.
    {"BytesUpSourceAcrossTheSegmentEnd", false, false, 0xFF00, 0x0200, 1000, 600},
    {"BytesUpDestinationAcrossTheMegabyte", false, false, 0x0100, 0x0000, 1000, 500, false,
     kDataSeg, 0xFFFF},
    {"WordsUpSourceAcrossTheMegabyte", true, false, 0x0008, 0x0100, 300, -1, false, 0xFFFF},
    {"WordsDownDestinationAcrossTheMegabyte", true, true, 0x0400, 0x0100, 0x40, 0x30, true,
     kDataSeg, 0xFFFF},
    {"BytesDownSourceAcrossTheMegabyte", false, true, 0x0100, 0x0400, 0x80, -1, false, 0xFFFF},
    {"BytesUpSourceThroughSs", false, false, 0x0100, 0x0200, 9000, 4000, false, kDataSeg, kExtraSeg,
     true},
    {"WordsDownSourceThroughSs", true, true, 0xF000, 0xE001, 6000, 3000, false, kDataSeg, kExtraSeg,
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LongCompareTest, ::testing::ValuesIn(kLongCompares), CaseName());

// REP MOVS and REP STOS leave memory as the element-by-element instruction does,
// modelled here one element at a time over the whole megabyte: apart, overlapping either
// way (a destination above the source upward, or below it downward, repeats a pattern),
// wrapping inside a segment and at the end of the megabyte.
struct RepeatedMoveCase {
  const char* name;
  uint8_t opcode;  // A4h/A5h MOVS, AAh/ABh STOS
  bool down;       // DF
  uint16_t ds, es;
  uint16_t si, di;
  uint16_t count;
  bool ssSource = false;  // the source (in ds) reached through an SS prefix, DS elsewhere
};

class RepeatedMoveTest : public CpuFixture,
                         public ::testing::WithParamInterface<RepeatedMoveCase> {};

TEST_P(RepeatedMoveTest, MatchesTheElementByElementCopy) {
  const RepeatedMoveCase& k = GetParam();
  regs.ds() = k.ssSource ? kOtherSeg : k.ds;
  if (k.ssSource) regs.ss() = k.ds;
  regs.es() = k.es;
  uint8_t* raw = mem.data();
  for (uint32_t i = 0; i < AddressSpace::kSize; ++i) {
    raw[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  }
  mem.wrote(0, AddressSpace::kSize);
  std::vector<uint8_t> code{static_cast<uint8_t>(k.down ? 0xFD : 0xFC)};  // cld/std
  if (k.ssSource) code.push_back(0x36);
  code.insert(code.end(), {0xF3, k.opcode, 0xF4});  // rep movs/stos; hlt
  load(code);
  const unsigned size = (k.opcode & 1) ? 2 : 1;
  const bool moves = k.opcode < 0xAA;
  std::vector<uint8_t> model(raw, raw + AddressSpace::kSize);
  const uint16_t ax = 0xC3B4;
  const auto step =
      static_cast<uint16_t>(k.down ? -static_cast<int>(size) : static_cast<int>(size));
  uint16_t si = k.si, di = k.di;
  for (unsigned n = 0; n < k.count; ++n) {
    uint8_t element[2] = {static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8)};
    for (unsigned b = 0; b < size && moves; ++b) {
      element[b] = model[AddressSpace::linear(k.ds, static_cast<uint16_t>(si + b))];
    }
    for (unsigned b = 0; b < size; ++b) {
      model[AddressSpace::linear(k.es, static_cast<uint16_t>(di + b))] = element[b];
    }
    if (moves) si = static_cast<uint16_t>(si + step);
    di = static_cast<uint16_t>(di + step);
  }
  regs.si() = k.si;
  regs.di() = k.di;
  regs.cx() = k.count;
  regs.ax() = ax;
  runToHalt(200000);
  EXPECT_EQ(regs.cx(), 0);
  EXPECT_EQ(regs.si(), si);
  EXPECT_EQ(regs.di(), di);
  const auto differs = std::mismatch(model.begin(), model.end(), raw).first;
  EXPECT_TRUE(differs == model.end()) << "at linear " << std::hex << (differs - model.begin());
}

constexpr bool kUp = false, kDown = true;
const RepeatedMoveCase kRepeatedMoves[] = {
    {"MovsbApart", 0xA4, kDown, kDataSeg, kExtraSeg, 0x8000, 0x9000, 3000},
    {"MovswApart", 0xA5, kDown, kDataSeg, kExtraSeg, 0x8001, 0x9000, 3000},
    {"MovswDestinationAboveOverlapping", 0xA5, kDown, kDataSeg, kDataSeg, 0x4000, 0x4003, 1000},
    {"MovsbDestinationOneAbove", 0xA4, kDown, kDataSeg, kDataSeg, 0x4000, 0x4001, 1000},
    {"MovswDestinationBelowOverlapping", 0xA5, kDown, kDataSeg, kDataSeg, 0x4000, 0x3FFD, 1000},
    {"MovsbDestinationOneBelow", 0xA4, kDown, kDataSeg, kDataSeg, 0x4000, 0x3FFF, 1000},
    {"MovswSourceAcrossTheSegmentStart", 0xA5, kDown, kDataSeg, kExtraSeg, 0x0010, 0x9000, 100},
    {"MovswDestinationAtFFFF", 0xA5, kDown, kDataSeg, kExtraSeg, 0x8000, 0xFFFF, 100},
    {"StosbFills", 0xAA, kDown, kDataSeg, kExtraSeg, 0, 0x9000, 5000},
    {"StoswFills", 0xAB, kDown, kDataSeg, kExtraSeg, 0, 0x9001, 5000},
    {"StoswAcrossTheSegmentStart", 0xAB, kDown, kDataSeg, kExtraSeg, 0, 0x0004, 10},
    {"StoswDownAcrossTheMegabyte", 0xAB, kDown, kDataSeg, 0xFFFF, 0, 0x0100, 0x40},
    {"MovsbDownSourceAcrossTheMegabyte", 0xA4, kDown, 0xFFFF, kExtraSeg, 0x0100, 0x9000, 0x80},
    // Upward, a destination a little above the source repeats the elements in between.
    {"MovsbUpDestinationTwoAbove", 0xA4, kUp, kDataSeg, kDataSeg, 0x4000, 0x4002, 1000},
    {"MovswUpDestinationTwoAbove", 0xA5, kUp, kDataSeg, kDataSeg, 0x4000, 0x4002, 1000},
    {"MovswUpDestinationThreeAbove", 0xA5, kUp, kDataSeg, kDataSeg, 0x4000, 0x4003, 1000},
    {"MovswUpDestinationBelowOverlapping", 0xA5, kUp, kDataSeg, kDataSeg, 0x4000, 0x3FFD, 1000},
    {"MovswUpApart", 0xA5, kUp, kDataSeg, kExtraSeg, 0x1001, 0x2000, 3000},
    {"MovswUpDestinationAcrossTheSegmentEnd", 0xA5, kUp, kDataSeg, kExtraSeg, 0x0100, 0xFFF1, 100},
    {"StosbUpAcrossTheMegabyte", 0xAA, kUp, kDataSeg, 0xFFFF, 0, 0x0008, 0x20},
    {"MovswUpSourceAcrossTheMegabyte", 0xA5, kUp, 0xFFFF, kExtraSeg, 0x0000, 0x9000, 100},
    {"MovsbUpSourceThroughSs", 0xA4, kUp, kDataSeg, kExtraSeg, 0x1000, 0x2000, 3000, true},
    {"MovswDownSourceThroughSs", 0xA5, kDown, kDataSeg, kExtraSeg, 0x8000, 0x9000, 3000, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedMoveTest, ::testing::ValuesIn(kRepeatedMoves), CaseName());

}  // namespace
}  // namespace rts86::host::test
