// MOVS, CMPS, SCAS, LODS, STOS, INS, OUTS, single and repeated. A repeated instruction
// is followed by HLT and run to it, since a run of one instruction is one repetition.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

class StringTest : public CpuFixture {
 protected:
  void fill(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      mem.write8(seg, static_cast<uint16_t>(off + i), bytes[i]);
  }
  std::vector<uint8_t> bytesAt(uint16_t seg, uint16_t off, size_t n) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(mem.read8(seg, static_cast<uint16_t>(off + i)));
    return out;
  }
};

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

}  // namespace
}  // namespace rts86::host::test

namespace rts86::host::test {
namespace {

// Repeated compares and scans stop at the element a planted byte makes the first to end
// them, wherever it lies against the 8-byte steps of the search, or run out of count.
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
    const auto at = static_cast<uint16_t>(0x30 + k.planted);
    const uint8_t wanted =
        scan ? (words && k.planted % 2 ? 0x12 : 0x34) : static_cast<uint8_t>(0x20 + k.planted);
    mem.write8(kExtraSeg, at, untilEqual ? wanted : static_cast<uint8_t>(wanted + 1));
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
};

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedSearchTest, ::testing::ValuesIn(kSearchCases), CaseName());

}  // namespace
}  // namespace rts86::host::test
