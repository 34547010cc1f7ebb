// How repeated string instructions end: by their condition or count, cut by the budget
// and resumed, and where their stores reach decoded code or the flags of a compare
// before them. A repeated instruction is followed by HLT and run to it.

#include "tests/cpu/StringFixture.h"

namespace rts86::host::test {
namespace {

// How a repeated compare or scan ends: the flags come from its last comparison, and of
// two repeat prefixes the last decides the condition. The source is laid at DS:0010h,
// the destination at ES:0010h, both upward; downward SI and DI start at their last
// element.
struct RepeatEndCase {
  const char* name;
  std::vector<uint8_t> code;  // the prefixes and the instruction
  bool down;
  std::vector<uint8_t> source, destination;
  uint16_t ax, cx;
  uint16_t cxAfter;
  bool zf;
  int cf = -1, sf = -1;
};

class RepeatEndTest : public StringTest, public ::testing::WithParamInterface<RepeatEndCase> {};

TEST_P(RepeatEndTest, EndsWhereTheConditionSays) {
  const RepeatEndCase& k = GetParam();
  fill(kDataSeg, 0x10, k.source);
  fill(kExtraSeg, 0x10, k.destination);
  std::vector<uint8_t> code{static_cast<uint8_t>(k.down ? 0xFD : 0xFC)};
  code.insert(code.end(), k.code.begin(), k.code.end());
  code.push_back(0xF4);
  load(code);
  const uint16_t size = (k.code.back() & 1) ? 2 : 1;
  const auto last = [&](const std::vector<uint8_t>& bytes) {
    return static_cast<uint16_t>(k.down ? 0x10 + bytes.size() - size : 0x10);
  };
  regs.si() = last(k.source);
  regs.di() = last(k.destination);
  regs.ax() = k.ax;
  regs.cx() = k.cx;
  runToHalt();
  EXPECT_EQ(regs.cx(), k.cxAfter);
  EXPECT_EQ(regs.test(flag::ZF), k.zf);
  if (k.cf >= 0) {
    EXPECT_EQ(regs.test(flag::CF), k.cf == 1);
  }
  if (k.sf >= 0) {
    EXPECT_EQ(regs.test(flag::SF), k.sf == 1);
  }
}

const RepeatEndCase kRepeatEnds[] = {
    // Nothing found: the flags are those of 50h against the last element, 60h.
    {"RepneScasbUpFlagsOfTheLast",
     {0xF2, 0xAE},
     false,
     {},
     {0x10, 0x20, 0x60},
     0x50,
     3,
     0,
     false,
     1,
     1},
    {"RepneCmpsbUpFlagsOfTheLast",
     {0xF2, 0xA6},
     false,
     {0x50, 0x50, 0x50},
     {0x10, 0x20, 0x60},
     0,
     3,
     0,
     false,
     1,
     1},
    {"RepneScasbDownFlagsOfTheLast",
     {0xF2, 0xAE},
     true,
     {},
     {0x60, 0x20, 0x10},
     0x50,
     3,
     0,
     false,
     1,
     1},
    // Downward, REPNE stops at the first pair that agrees, counted from the top.
    {"RepneCmpsbDownStopsAtEqual", {0xF2, 0xA6}, true, {1, 2, 3, 4}, {1, 9, 3, 8}, 0, 4, 2, true},
    {"RepneCmpswDownStopsAtEqual",
     {0xF2, 0xA7},
     true,
     {1, 0, 2, 0, 3, 0},
     {1, 0, 2, 0, 3, 1},
     0,
     3,
     1,
     true},
    {"RepeCmpswDownStopsAtUnequal",
     {0xF3, 0xA7},
     true,
     {1, 0, 2, 0, 3, 0},
     {1, 0, 2, 1, 3, 0},
     0,
     3,
     1,
     false,
     1},
    // Two repeat prefixes: the last counts.
    {"RepeThenRepneCmpsb", {0xF3, 0xF2, 0xA6}, false, {1, 2, 3}, {5, 2, 7}, 0, 3, 1, true},
    {"RepneThenRepeCmpsb", {0xF2, 0xF3, 0xA6}, false, {1, 2, 3}, {1, 5, 3}, 0, 3, 1, false, 1},
    {"RepeThenRepneScasb", {0xF3, 0xF2, 0xAE}, false, {}, {5, 2, 7}, 2, 3, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RepeatEndTest, ::testing::ValuesIn(kRepeatEnds), CaseName());

// A run whose budget ends inside a repeated instruction stops after exactly that many
// repetitions, at the instruction's first prefix with CX, SI and DI counted that far, and
// the next run goes on with every prefix. Redundant prefixes count once more each, after
// the repetitions. Every element compares equal (REPE) or unequal (REPNE), so only the
// count ends the instruction.
struct CutRepeatCase {
  const char* name;
  std::vector<uint8_t> code;  // the prefixes and the instruction
  bool down;
  uint16_t ax;
  unsigned redundant = 0;
};

class CutRepeatTest : public StringTest, public ::testing::WithParamInterface<CutRepeatCase> {};

TEST_P(CutRepeatTest, StopsAfterTheBudgetAndResumes) {
  const CutRepeatCase& k = GetParam();
  constexpr uint16_t kCount = 0x40, kStart = 0x1000;
  const uint8_t op = k.code.back();
  const uint16_t size = (op & 1) ? 2 : 1;
  const uint8_t family = op & 0xFE;
  const bool movesSi = family == 0xA4 || family == 0xA6 || family == 0xAC;
  const bool movesDi = family != 0xAC;
  for (unsigned budget : {1u, 5u}) {
    SCOPED_TRACE(budget);
    fill(kDataSeg, kStart - 0x100, std::vector<uint8_t>(0x200, 0x11));
    fill(kExtraSeg, kStart - 0x100, std::vector<uint8_t>(0x200, 0x11));
    layRepeated(k.code, k.down, kStart, k.ax, kCount);
    const RunResult r = step(budget);
    EXPECT_EQ(r.reason, StopReason::BudgetExhausted);
    EXPECT_EQ(r.instructions, budget + k.redundant);
    EXPECT_EQ(regs.ip, kCodeStart);
    EXPECT_EQ(regs.cx(), kCount - budget);
    const auto moved =
        static_cast<uint16_t>(kStart + (k.down ? -1 : 1) * static_cast<int>(budget * size));
    EXPECT_EQ(regs.si(), movesSi ? moved : kStart);
    EXPECT_EQ(regs.di(), movesDi ? moved : kStart);
    runToHalt();
    EXPECT_EQ(regs.cx(), 0);
    const auto end = static_cast<uint16_t>(kStart + (k.down ? -1 : 1) * (kCount * size));
    EXPECT_EQ(regs.si(), movesSi ? end : kStart);
    EXPECT_EQ(regs.di(), movesDi ? end : kStart);
  }
}

const CutRepeatCase kCutRepeats[] = {
    {"RepeCmpsbUp", {0xF3, 0xA6}, false, 0},
    {"RepeCmpswDown", {0xF3, 0xA7}, true, 0},
    {"EsRepeCmpsbDown", {0x26, 0xF3, 0xA6}, true, 0},
    {"RepeScasbUp", {0xF3, 0xAE}, false, 0x1111},
    {"RepneScaswUp", {0xF2, 0xAF}, false, 0x2222},
    {"RepneScasbDown", {0xF2, 0xAE}, true, 0x2222},
    {"RepLodswUp", {0xF3, 0xAD}, false, 0},
    {"EsRepMovswDown", {0x26, 0xF3, 0xA5}, true, 0},
    {"RepStosbUp", {0xF3, 0xAA}, false, 0},
    {"RepStosbWithTwoSegmentPrefixes", {0x26, 0x26, 0xF3, 0xAA}, false, 0, 1},
    {"RepMovsbWithTwoRepeatPrefixes", {0xF3, 0xF3, 0xA4}, false, 0, 1},
    {"EsRepMovsbWithTwoRepeatPrefixes", {0x26, 0xF3, 0xF3, 0xA4}, false, 0, 1},
    {"RepLodsbWithSegmentPrefixesAround", {0x2E, 0xF3, 0x26, 0x3E, 0xAC}, false, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, CutRepeatTest, ::testing::ValuesIn(kCutRepeats), CaseName());

// A budget that ends on the very repetition that meets the condition ends the
// instruction there: CS:IP after it, CX counted, the count exact. The fifth element (in
// the comparison's order) ends it, the last one the budget of five reaches, after four
// the search passed.
struct CutAtTheEndCase {
  const char* name;
  std::vector<uint8_t> code;  // the prefixes and the instruction
  bool down;
};

class CutAtTheEndTest : public StringTest, public ::testing::WithParamInterface<CutAtTheEndCase> {};

TEST_P(CutAtTheEndTest, EndsTheInstructionAtTheLastRepetition) {
  const CutAtTheEndCase& k = GetParam();
  constexpr uint16_t kCount = 0x40, kStart = 0x1000;
  constexpr unsigned kBudget = 5;
  const uint8_t op = k.code.back();
  const unsigned size = (op & 1) ? 2 : 1;
  const bool untilEqual = k.code[k.code.size() - 2] == 0xF2;
  // REPE: all agree but the fifth; REPNE: none but the fifth.
  fill(kDataSeg, kStart - 0x100, std::vector<uint8_t>(0x200, 0x11));
  fill(kExtraSeg, kStart - 0x100, std::vector<uint8_t>(0x200, untilEqual ? 0x22 : 0x11));
  const auto fifth = static_cast<uint16_t>(kStart + (k.down ? -4 : 4) * static_cast<int>(size));
  fill(kExtraSeg, fifth, std::vector<uint8_t>(size, untilEqual ? 0x11 : 0x33));
  layRepeated(k.code, k.down, kStart, 0x1111, kCount);
  const RunResult r = step(kBudget);
  EXPECT_EQ(r.instructions, kBudget);
  EXPECT_EQ(regs.ip, kCodeStart + k.code.size());
  EXPECT_EQ(regs.cx(), kCount - kBudget);
  EXPECT_EQ(regs.di(), static_cast<uint16_t>(fifth + (k.down ? -1 : 1) * static_cast<int>(size)));
  EXPECT_EQ(regs.test(flag::ZF), untilEqual);
  EXPECT_EQ(runToHalt().instructions, 1u);
}

const CutAtTheEndCase kCutsAtTheEnd[] = {
    {"RepneScasbUp", {0xF2, 0xAE}, false},  {"RepneScaswUp", {0xF2, 0xAF}, false},
    {"RepneCmpsbUp", {0xF2, 0xA6}, false},  {"RepneCmpswDown", {0xF2, 0xA7}, true},
    {"RepneScasbDown", {0xF2, 0xAE}, true}, {"RepeScasbUp", {0xF3, 0xAE}, false},
    {"RepeScaswUp", {0xF3, 0xAF}, false},   {"RepeCmpsbUp", {0xF3, 0xA6}, false},
    {"RepeCmpswDown", {0xF3, 0xA7}, true},  {"RepeCmpsbDown", {0xF3, 0xA6}, true},
    {"RepeScaswDown", {0xF3, 0xAF}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CutAtTheEndTest, ::testing::ValuesIn(kCutsAtTheEnd), CaseName());

// A repeated store whose last element (upward) or lowest one (downward) lands on the
// first byte of decoded code: a RET at 0120h, run once before. The store turns it into
// INC BX, followed by the INC BXs it stored above it (downward) and a RET; the second
// call runs them.
struct StoreIntoCodeCase {
  const char* name;
  uint8_t opcode;  // A4h/A5h MOVS, AAh/ABh STOS
  bool down;
  uint16_t di, cx;
  uint16_t bx;  // INC BXs run by the second call
};

class StoreIntoCodeTest : public StringTest,
                          public ::testing::WithParamInterface<StoreIntoCodeCase> {};

TEST_P(StoreIntoCodeTest, LastElementReachesTheDecodedCode) {
  const StoreIntoCodeCase& k = GetParam();
  // call 0120h; rep movs/stos; call 0120h; hlt
  load({0xE8, 0x1D, 0x00, 0xF3, k.opcode, 0xE8, 0x18, 0x00, 0xF4});
  fill(kCodeSeg, 0x0110, std::vector<uint8_t>(0x20, 0xC3));  // RETs
  fill(kDataSeg, 0, std::vector<uint8_t>(0x200, 0x43));      // INC BX, to copy
  regs.es() = kCodeSeg;
  regs.flags = static_cast<uint16_t>(0xF002 | (k.down ? flag::DF : 0));
  regs.si() = 0x0100;
  regs.di() = k.di;
  regs.cx() = k.cx;
  regs.ax() = 0x4343;
  regs.bx() = 0;
  runToHalt();
  EXPECT_EQ(regs.bx(), k.bx);
}

const StoreIntoCodeCase kStoresIntoCode[] = {
    {"RepStosbUp", 0xAA, false, 0x0118, 9, 1},  {"RepStoswUp", 0xAB, false, 0x0117, 5, 1},
    {"RepMovsbUp", 0xA4, false, 0x0118, 9, 1},  {"RepMovswUp", 0xA5, false, 0x0117, 5, 1},
    {"RepStosbDown", 0xAA, true, 0x0128, 9, 9}, {"RepStoswDown", 0xAB, true, 0x0127, 5, 9},
    {"RepMovsbDown", 0xA4, true, 0x0128, 9, 9}, {"RepMovswDown", 0xA5, true, 0x0127, 5, 9},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoreIntoCodeTest, ::testing::ValuesIn(kStoresIntoCode),
                         CaseName());

// The flags of a compare before a string instruction reach a LAHF after it, also where
// the string instruction stores over the instruction after it (which would have set
// every flag again) and turns it into the LAHF: CMP AX, AX; <op>; then LAHF, directly
// or patched over ADD AL, 90h at 0103h (ES = CS there, DS:0000 holds 9Fh 90h).
struct FlagsAcrossCase {
  const char* name;
  std::vector<uint8_t> code;  // after CMP AX, AX; ends with HLT
  bool patches;
};

class FlagsAcrossStringTest : public StringTest,
                              public ::testing::WithParamInterface<FlagsAcrossCase> {};

TEST_P(FlagsAcrossStringTest, CompareFlagsReachTheLahf) {
  const FlagsAcrossCase& k = GetParam();
  std::vector<uint8_t> code{0x39, 0xC0};
  code.insert(code.end(), k.code.begin(), k.code.end());
  load(code);
  fill(kDataSeg, 0, {0x9F, 0x90});
  if (k.patches) regs.es() = kCodeSeg;
  regs.si() = 0;
  regs.di() = 0x0103;
  regs.ax() = 0x909F;
  runToHalt();
  EXPECT_EQ(regs.ax() >> 8, 0x46);  // ZF and PF set, the others clear
}

const FlagsAcrossCase kFlagsAcross[] = {
    {"Lodsb", {0xAC, 0x9F, 0xF4}, false},
    {"Stosw", {0xAB, 0x9F, 0xF4}, false},
    {"Movsb", {0xA4, 0x9F, 0xF4}, false},
    {"Scasb", {0xAE, 0x39, 0xC0, 0x9F, 0xF4}, false},  // scasb; cmp ax, ax; lahf
    {"StosbPatchingTheNext", {0xAA, 0x04, 0x90, 0xF4}, true},
    {"StoswPatchingTheNext", {0xAB, 0x04, 0x90, 0xF4}, true},
    {"MovsbPatchingTheNext", {0xA4, 0x04, 0x90, 0xF4}, true},
    {"MovswPatchingTheNext", {0xA5, 0x04, 0x90, 0xF4}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlagsAcrossStringTest, ::testing::ValuesIn(kFlagsAcross),
                         CaseName());

}  // namespace
}  // namespace rts86::host::test
