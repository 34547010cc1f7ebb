#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "errors/RuntimeError.h"
#include "resident/ServiceId.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

constexpr uint32_t ONE = 0x3F800000;
constexpr uint32_t ONE_AND_HALF = 0x3FC00000;
constexpr uint32_t TWO_AND_QUARTER = 0x40100000;
constexpr uint16_t CLIENT_FLAGS = 0x0202 | flag::DF | flag::TF;  // none of them arithmetic

std::string hex(uint32_t bits) {
  char text[12];
  std::snprintf(text, sizeof text, "%08Xh", bits);
  return text;
}

class RealServices : public testing::ModuleFixture {
 protected:
  void SetUp() override { markClientRegisters(CLIENT_FLAGS | flag::CF | flag::ZF | flag::SF); }

  // Pushes right, then left (left on top) and calls the service.
  Leave callWith(uint8_t service, uint32_t left, uint32_t right) {
    push32(right);
    push32(left);
    return callService(service);
  }

  uint32_t resultDxAx() const { return uint32_t{regs.dx()} << 16 | regs.ax(); }
};

TEST_F(RealServices, ArithmeticGivesDxAxWithDiZero) {
  struct Case {
    uint8_t service;
    uint32_t left, right, result;
  };
  const Case cases[] = {
      {SVC_REAL_ADD, ONE_AND_HALF, TWO_AND_QUARTER, 0x40700000},
      {SVC_REAL_SUB, ONE_AND_HALF, TWO_AND_QUARTER, 0xBF400000},  // left pushed last
      {SVC_REAL_SUB, TWO_AND_QUARTER, ONE_AND_HALF, 0x3F400000},
      {SVC_REAL_MUL, ONE_AND_HALF, TWO_AND_QUARTER, 0x40580000},
      {SVC_REAL_DIV, ONE_AND_HALF, TWO_AND_QUARTER, 0x3F2AAAAB},  // the dividend on top
      {SVC_REAL_DIV, TWO_AND_QUARTER, ONE_AND_HALF, ONE_AND_HALF},
      {SVC_REAL_ADD, 0x80000001, 0, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("service " + std::to_string(c.service) + ": " + hex(c.left) + ", " + hex(c.right));
    SetUp();
    ASSERT_EQ(callWith(c.service, c.left, c.right), Leave::toClient);
    EXPECT_EQ(hex(resultDxAx()), hex(c.result));
    EXPECT_EQ(regs.di(), 0);
    EXPECT_EQ(regs.bx(), kMarkedBx);
    EXPECT_EQ(regs.bp(), kMarkedBp);
    EXPECT_EQ(regs.flags, CLIENT_FLAGS | flag::CF | flag::ZF | flag::SF);
    expectOperandsRemovedAndSegmentsKept();
  }
}

TEST_F(RealServices, ServicesThirtyFiveToFortySubtractAsTwentyOne) {
  for (uint8_t service = 35; service <= 40; ++service) {
    SCOPED_TRACE(static_cast<int>(service));
    SetUp();
    ASSERT_EQ(callWith(service, ONE_AND_HALF, TWO_AND_QUARTER), Leave::toClient);
    EXPECT_EQ(hex(resultDxAx()), hex(0xBF400000));
    EXPECT_EQ(regs.di(), 0);
    expectOperandsRemovedAndSegmentsKept();
  }
}

TEST_F(RealServices, NegateChangesOnlyDxAxAndSi) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {ONE, 0xBF800000}, {0x80000000, 0}, {0, 0}, {0x00000001, 0x80000001}};
  for (const auto& [x, negated] : cases) {
    SCOPED_TRACE(hex(x));
    SetUp();
    push32(x);
    ASSERT_EQ(callService(SVC_REAL_NEG), Leave::toClient);
    EXPECT_EQ(hex(resultDxAx()), hex(negated));
    EXPECT_EQ(regs.bx(), kMarkedBx);
    EXPECT_EQ(regs.cx(), kMarkedCx);
    EXPECT_EQ(regs.di(), kMarkedDi);
    EXPECT_EQ(regs.bp(), kMarkedBp);
    expectOperandsRemovedAndSegmentsKept();
  }
}

TEST_F(RealServices, CompareAnswersInTheFlagsAndLeavesBothOperandsInRegisters) {
  struct Case {
    uint32_t left, right;
    bool below, equal;
  };
  const Case cases[] = {
      {0x80000000, 0, true, false},  // -0 below +0
      {0, 0x80000000, false, false},
      {0xBF800000, ONE, true, false},
      {0xC0000000, 0xBF800000, true, false},
      {ONE, 0x40000000, true, false},
      {0x3F800001, ONE, false, false},
      {0x7F800000, 0x7F7FFFFF, false, false},
      {ONE, ONE, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.left) + " against " + hex(c.right));
    SetUp();
    ASSERT_EQ(callWith(SVC_REAL_CMP, c.left, c.right), Leave::toClient);
    EXPECT_EQ(regs.test(flag::CF), c.below);
    EXPECT_EQ(regs.test(flag::ZF), c.equal);
    // IF, TF and DF come back as they were.
    EXPECT_EQ(regs.flags & ~flag::ARITHMETIC, CLIENT_FLAGS);
    EXPECT_EQ(hex(resultDxAx()), hex(c.left));
    EXPECT_EQ(regs.cx(), static_cast<uint16_t>(c.right));
    EXPECT_EQ(regs.si(), static_cast<uint16_t>(c.right >> 16));
    EXPECT_EQ(regs.di(), 0);
    EXPECT_EQ(regs.bx(), kMarkedBx);
    EXPECT_EQ(regs.bp(), kMarkedBp);
    expectOperandsRemovedAndSegmentsKept();
  }
}

// "REAL overflow" stops in the debugger's error mode; its register line shows the BX and
// DI of the stop, and the quit key ends the program.
TEST_F(RealServices, OverflowStopsWithTheOperandsRemovedBxKeptAndDiZero) {
  struct Case {
    uint8_t service;
    uint32_t left, right;
  };
  const Case cases[] = {
      {SVC_REAL_ADD, 0x7F7FFFFF, 0x73000000}, {SVC_REAL_ADD, 0x7F800000, ONE},
      {SVC_REAL_SUB, 0x7F800000, 0xBF800000}, {38, 0x7F800000, 0xBF800000},
      {SVC_REAL_MUL, 0x5F800000, 0x5F800000}, {SVC_REAL_DIV, ONE, 0},
      {SVC_REAL_DIV, ONE, 0x80000000},
  };
  const std::string banner = "\r\n\x1b[7mError: REAL overflow\x1b[0m\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE("service " + std::to_string(c.service) + ": " + hex(c.left) + ", " + hex(c.right));
    SetUp();
    dos.takeOutput();
    dos.clearExit();
    dos.type("rz");
    ASSERT_EQ(callWith(c.service, c.left, c.right), Leave::ended);
    const std::string output = dos.takeOutput();
    EXPECT_EQ(output.substr(0, banner.size()), banner);
    EXPECT_NE(output.find("BX=0bb0H DI=0000H DS=3000H"), std::string::npos) << output;
    EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
    EXPECT_EQ(regs.sp(), kClientSp);
    EXPECT_EQ(regs.bp(), kMarkedBp);
  }
}

}  // namespace
}  // namespace rts86
