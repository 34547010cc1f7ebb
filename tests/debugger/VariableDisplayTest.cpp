#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "errors/RuntimeError.h"
#include "tests/debugger/DebuggerFixture.h"

namespace rts86 {
namespace {

using testing::ProcedureSpec;
using testing::VariableSpec;

class VariableDisplay : public testing::DebuggerFixture {
 protected:
  static constexpr uint16_t kFrame = 0x7C00;
  static constexpr uint16_t kDataSegment = 0x3000;
  static constexpr uint16_t kOtherSegment = 0x3100;

  // A procedure PROC with the given variables, stopped at line 1 and listed with v;
  // `prepare` runs once its tables are laid.
  std::string list(const std::vector<VariableSpec>& variables, const std::string& keys = "vz",
                   const std::function<void()>& prepare = {}) {
    ProcedureSpec spec{.name = "PROC", .codeBase = 0x0100, .lines = {{1, 0x0100}}};
    spec.variables = variables;
    spec.segments = {kDataSegment, kOtherSegment};
    record = tables.lay(spec);
    if (prepare) prepare();
    dos.takeOutput();
    dos.type(keys);
    leave = serviceAt(SVC_BREAK, record, kFrame, 0x0100);
    return dos.takeOutput();
  }
  static std::string listed(const std::string& lines) {
    return location("PROC", "+    1") + "Debug:v\r\n" + lines + "Debug:z";
  }
  // Words from segment:offset upward; the offset is taken modulo 10000h.
  void put16(uint16_t segment, int offsetFrom, std::initializer_list<uint16_t> words) {
    auto offset = static_cast<uint16_t>(offsetFrom);
    for (const uint16_t w : words) {
      memory.write16(segment, offset, w);
      offset = static_cast<uint16_t>(offset + 2);
    }
  }

  uint16_t record = 0;
  Leave leave = Leave::toClient;
};

TEST_F(VariableDisplay, EveryKindAndTypeCode) {
  struct Case {
    const char* what;
    VariableSpec variable;
    std::function<void()> lay;
    std::string line;
  };
  const Case cases[] = {
      {"INTEGER in the frame",
       {"COUNT", 0xFFFE, 0, 2, 2},
       [this] { put16(kClientSs, kFrame - 2, {0xFFFF}); },
       "COUNT   =ffffH   = -1 \r\n"},
      {"INTEGER -32768",
       {"MIN", 4, 0, 2, 2},
       [this] { put16(kClientSs, kFrame + 4, {0x8000}); },
       "MIN     =8000H   = -32768 \r\n"},
      {"LONG",
       {"BIG", 0xFFF0, 0, 2, 4},
       [this] {
         put16(kClientSs, kFrame - 16, {0x5678, 0x1234});
       },
       "BIG     =5678H 1234H   = 305419896\r\n"},
      {"LONG of length 3",
       {"ODD", 0xFFF0, 0, 2, 3},
       [this] {
         put16(kClientSs, kFrame - 16, {0x5678, 0x1234});
       },
       "ODD     =5678H   = 305419896\r\n"},
      {"one byte, sign-extended",
       {"FLAG", 0xFFFE, 0, 2, 1},
       [this] { put16(kClientSs, kFrame - 2, {0x1280}); },
       "FLAG    =ff80H \r\n"},
      {"one byte below 80h",
       {"SMALL", 0xFFFE, 0, 2, 1},
       [this] { put16(kClientSs, kFrame - 2, {0xFF7F}); },
       "SMALL   =007fH \r\n"},
      {"REAL in the code segment",
       {"RATE", 0x0020, 1, 3, 4},
       [this] {
         put16(kClientCs, record + 0x20, {0x0000, 0x3FC0});
       },
       "RATE    =0000H 3fc0H   = 1.500000 \r\n"},
      {"REAL with a zero exponent field is zero",
       {"TINY", 0x0020, 1, 3, 4},
       [this] {
         put16(kClientCs, record + 0x20, {0x0001, 0x0000});
       },
       "TINY    =0001H 0000H   = 0 \r\n"},
      {"DOUBLE in the first table segment",
       {"D", 0x0100, 2, 4, 8},
       [this] {
         put16(kDataSegment, 0x0100, {0, 0, 0, 0x3FF8});
       },
       "D       =0000H 0000H 0000H 3ff8H   = 1.500000\r\n"},
      {"DOUBLE in the second",
       {"E", 0x0100, 3, 4, 8},
       [this] {
         put16(kOtherSegment, 0x0100, {0, 0, 0, 0xC004});
       },
       "E       =0000H 0000H 0000H c004H   = -2.500000\r\n"},
      {"DOUBLE with a zero exponent field is +0",
       {"NZ", 0x0100, 2, 4, 8},
       [this] {
         put16(kDataSegment, 0x0100, {1, 0, 0, 0x8000});
       },
       "NZ      =0001H 0000H 0000H 8000H   = 0\r\n"},
      {"string",
       {"GREETING", 0x0010, 0, 6, 5},
       [this] { poke(kClientSs, kFrame + 0x10, "HELLO, WORLD"); },
       "GREETING=HELLO\r\n"},
      {"string with a dollar",
       {"TEXT", 0x0010, 0, 6, 5},
       [this] { poke(kClientSs, kFrame + 0x10, "AB$CD"); },
       "TEXT    =AB\r\n"},
      {"string cut to 64",
       {"LONGTEXT", 0x0010, 0, 6, 70},
       [this] { poke(kClientSs, kFrame + 0x10, std::string(70, 'x')); },
       "LONGTEXT=" + std::string(64, 'x') + "\r\n"},
      {"other type code: raw view only",
       {"RAW", 0x0010, 0, 5, 4},
       [this] {
         put16(kClientSs, kFrame + 0x10, {0x0102, 0x0304});
       },
       "RAW     =0102H 0304H \r\n"},
      {"22 bytes and more: the ten words that fit",
       {"ARRAY", 0x0010, 0, 2, 40, 'A'},
       [this] {
         for (uint16_t i = 0; i < 20; ++i) put16(kClientSs, kFrame + 0x10 + 2 * i, {i});
       },
       "ARRAY   =0000H 0001H 0002H 0003H 0004H 0005H 0006H 0007H 0008H 0009H   = 65536\r\n"},
      {"21 bytes: ten words",
       {"ARR21", 0x0010, 0, 7, 21, 'A'},
       [this] {
         for (uint16_t i = 0; i < 20; ++i) put16(kClientSs, kFrame + 0x10 + 2 * i, {i});
       },
       "ARR21   =0000H 0001H 0002H 0003H 0004H 0005H 0006H 0007H 0008H 0009H \r\n"},
      {"LONG behind a reference, length from the slot",
       {"REF", 6, -2, 2, 0},
       [this] {
         testing::laySlot(memory, kClientSs, kFrame + 6, 0x0200, kDataSegment, 4);
         put16(kDataSegment, 0x0200, {0xFFFE, 0xFFFF});
       },
       "REF     =fffeH ffffH   = -2\r\n"},
      {"string behind a reference, through its far pointer",
       {"REFTEXT", 6, -2, 6, 0},
       [this] {
         testing::laySlot(memory, kClientSs, kFrame + 6, 0x7A00, 0xDEAD, 7);
         put16(kClientSs, 0x7A00, {0x0300, kDataSegment});
         poke(kDataSegment, 0x0300, "FARTEXT and more");
       },
       "REFTEXT =FARTEXT\r\n"},
      {"a class other than V or A is skipped", {"HIDDEN", 0, 0, 2, 2, 'X'}, {}, ""},
      {"another negative kind is not shown", {"NEG", 0, -1, 2, 2}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(list({c.variable}, "vz", c.lay), listed(c.line));
  }
}

TEST_F(VariableDisplay, AnEmptyListShowsOnlyTheNewLine) {
  EXPECT_EQ(list({}), listed(""));
}

TEST_F(VariableDisplay, PagesPauseBeforeThe12thCountedEntryThenEvery16th) {
  std::vector<VariableSpec> variables;
  std::string expected;
  auto add = [&](int n) {
    const std::string name = "V" + std::to_string(n);
    variables.push_back({name, static_cast<uint16_t>(0xFF00 - 2 * n), 0, 2, 2});
    expected += name + std::string(8 - name.size(), ' ') + "=0000H   = 0 \r\n";
  };
  for (int n = 1; n <= 30; ++n) {
    if (n == 12) expected += "p";  // the pause key, echoed at the start of the line
    if (n == 27) expected += "q";
    add(n);
    // Not counted: its class is neither V nor A. Counted but not shown: kind -1.
    if (n == 5) variables.push_back({"SKIPPED", 0, 0, 2, 2, '?'});
    if (n == 20) variables.push_back({"UNSHOWN", 0, -1, 2, 2});
  }
  EXPECT_EQ(list(variables, "vpqz"), listed(expected));
  // Each listing starts its count again.
  EXPECT_EQ(list(variables, "vpqvpqz"), location("PROC", "+    1") + "Debug:v\r\n" + expected +
                                            "Debug:v\r\n" + expected + "Debug:z");
}

TEST_F(VariableDisplay, EndOfInputAtAPauseEndsTheProgram) {
  std::vector<VariableSpec> variables(12, VariableSpec{"X", 0, 0, 2, 2});
  list(variables, "v");
  EXPECT_EQ(leave, Leave::ended);
  EXPECT_FALSE(dos.exitStatus());
}

TEST_F(VariableDisplay, TheReferenceLengthPersistsAcrossEntriesListingsAndPrograms) {
  testing::laySlot(memory, kClientSs, kFrame + 6, 0x0200, kDataSegment, 6);
  put16(kDataSegment, 0x0200, {1, 2, 3});
  put16(kClientSs, kFrame - 6, {4, 5, 6});
  const VariableSpec reference{"REF", 6, -2, 7, 0};
  const VariableSpec unsized{"LOCAL", 0xFFFA, 0, 7, 0};
  // At installation the reference length is 0: one sign-extended byte.
  EXPECT_EQ(list({unsized}), listed("LOCAL   =0004H \r\n"));
  EXPECT_EQ(list({reference, unsized}),
            listed("REF     =0001H 0002H 0003H \r\nLOCAL   =0004H 0005H 0006H \r\n"));
  // The next listing, after the program was quit, still has it.
  EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
  EXPECT_EQ(list({unsized}), listed("LOCAL   =0004H 0005H 0006H \r\n"));
}

TEST_F(VariableDisplay, AfterAWalkTheCallersVariablesAreReadInItsFrame) {
  const uint16_t caller = tables.lay({.name = "CALLER",
                                      .codeBase = 0x0600,
                                      .lines = {{1, 0x0600}},
                                      .variables = {{"X", 0xFFFE, 0, 2, 2}}});
  const uint16_t callee = tables.lay({.name = "CALLEE",
                                      .codeBase = 0x0700,
                                      .lines = {{1, 0x0700}},
                                      .variables = {{"X", 0xFFFE, 0, 2, 2}}});
  testing::layFrame(memory, kClientSs, kFrame, 0x7B00, caller, 0x0610, kClientCs);
  put16(kClientSs, kFrame - 2, {9});
  put16(kClientSs, 0x7B00 - 2, {7});
  dos.type("vtVz");
  ASSERT_EQ(serviceAt(SVC_BREAK, callee, kFrame, 0x0700), Leave::ended);
  EXPECT_EQ(dos.output(), location("CALLEE", "+    1") + "Debug:v\r\nX       =0009H   = 9 \r\n" +
                              "Debug:t\r\n" + location("CALLER", "+    1") +
                              "Debug:V\r\nX       =0007H   = 7 \r\nDebug:z");
}

TEST_F(VariableDisplay, AListThatNeverReachesItsEndStillEnds) {
  // P = 7FFFh and n = 10: the entries at 7FF5h, 8005h, ... lie below P for ever when
  // compared with sign. The record has no LineTable and no blocks.
  constexpr uint16_t kSegment = 0x2800;
  constexpr uint16_t kAnchor = 0x8011;
  memory.write16(kSegment, kAnchor, 0);       // line table size
  memory.write16(kSegment, kAnchor - 14, 0);  // upper block size: E = S = 8003h
  memory.write16(kSegment, 0x8001, 0);        // lower block size: P = 7FFFh
  memory.write16(kSegment, 0x7FFF, 10);       // variable list size
  dos.type("vz");
  ASSERT_EQ(serviceAt(SVC_BREAK, kAnchor, kFrame, 0x0100, kSegment), Leave::ended);
  EXPECT_EQ(dos.output(), location(std::string(8, '\0'), "0100H ") + "Debug:v\r\nDebug:z");
}

TEST_F(VariableDisplay, TheFormattedViewRunsOnTheResidentStack) {
  put16(kClientSs, kFrame - 4, {0x5678, 0x1234});
  std::vector<uint8_t> before;
  list({{"BIG", 0xFFFC, 0, 2, 4}}, "v ", [&] { before = snapshot(); });
  EXPECT_EQ(leave, Leave::toClient);
  // The value's first words, then the client's SS and SP, kept in operandBuffer.
  EXPECT_EQ(resident.data16(layout::OPERAND_BUFFER), 0x5678);
  EXPECT_EQ(resident.data16(layout::OPERAND_BUFFER + 2), 0x1234);
  EXPECT_EQ(resident.data16(layout::OPERAND_BUFFER + 4), kClientSs);
  EXPECT_EQ(resident.data16(layout::OPERAND_BUFFER + 6), kClientSp);
  EXPECT_EQ(regs.ss(), kClientSs);
  EXPECT_EQ(regs.sp(), kClientSp);
  expectOnlyImageChanged(before);
}

}  // namespace
}  // namespace rts86
