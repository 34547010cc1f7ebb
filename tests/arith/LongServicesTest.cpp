#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "arith/NumericLayout.h"
#include "resident/ServiceId.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

class LongServices : public testing::ModuleFixture {
 protected:
  // The client's registers before each call; a stop of an earlier case may have left
  // others.
  // IF set, and flags the services leave alone.
  void SetUp() override { markClientRegisters(0x0202 | flag::CF | flag::ZF); }

  int32_t resultDxAx() const { return static_cast<int32_t>(uint32_t{regs.dx()} << 16 | regs.ax()); }
  uint8_t signFlags() const { return resident.data8(numeric_layout::LONG_SIGN_FLAGS); }

  // What every LONG service leaves: its four words off the stack, DI, BP, ES, DS, SS and
  // the flags as they were, the client's return address.
  void expectReturnedCleanly() {
    expectOperandsRemovedAndSegmentsKept();
    EXPECT_EQ(regs.di(), kMarkedDi);
    EXPECT_EQ(regs.bp(), kMarkedBp);
    EXPECT_EQ(regs.flags, 0x0202 | flag::CF | flag::ZF);
  }
};

TEST_F(LongServices, MultiplyTakesAPushedFirstAndGivesTheProductInDxAx) {
  struct Case {
    int32_t a, b, product;
    uint8_t signFlags;
  };
  const Case cases[] = {
      {6, 7, 42, 0},
      {-6, 7, -42, 3},
      {6, -7, -42, 1},
      {-6, -7, 42, 2},
      {65536, 65536, 0, 0},
      {INT32_MAX, 2, -2, 0},
      {INT32_MIN, -1, INT32_MIN, 2},
      {123456, -789, -97406784, 1},
  };
  for (const uint8_t service : {uint8_t{7}, uint8_t{8}, uint8_t{9}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("service " + std::to_string(service) + ": " + std::to_string(c.a) + " x " +
                   std::to_string(c.b));
      SetUp();
      push32(static_cast<uint32_t>(c.a));
      push32(static_cast<uint32_t>(c.b));
      ASSERT_EQ(callService(service), Leave::toClient);
      EXPECT_EQ(resultDxAx(), c.product);
      EXPECT_EQ(signFlags(), c.signFlags);
      expectReturnedCleanly();
    }
  }
}

TEST_F(LongServices, DivideTakesTheDividendFromTheTopAndGivesTheRemainderInBx) {
  struct Case {
    int32_t dividend, divisor, quotient;
    uint16_t bx;
    uint8_t signFlags;
  };
  const Case cases[] = {
      {7, 2, 3, 1, 0},
      {-7, 2, -3, 0xFFFF, 3},
      {7, -2, -3, 1, 1},
      {-7, -2, 3, 0xFFFF, 2},
      {100000, 7, 14285, 5, 0},
      {-100000, 7, -14285, 0xFFFB, 3},
      {INT32_MAX, 65536, 32767, 0xFFFF, 0},
      {-305419896, 65537, -4660, 0xBBBC, 3},
      {5, 305419896, 0, 5, 0},
      {INT32_MIN, -1, INT32_MIN, 0, 2},
      {INT32_MIN, 1, INT32_MIN, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dividend) + " / " + std::to_string(c.divisor));
    SetUp();
    push32(static_cast<uint32_t>(c.divisor));
    push32(static_cast<uint32_t>(c.dividend));
    ASSERT_EQ(callService(SVC_LONG_DIV), Leave::toClient);
    EXPECT_EQ(resultDxAx(), c.quotient);
    EXPECT_EQ(regs.bx(), c.bx);
    EXPECT_EQ(signFlags(), c.signFlags);
    expectReturnedCleanly();
  }
}

TEST_F(LongServices, DivisionByZeroIsTheDivideErrorAtTheServiceCall) {
  for (const int32_t dividend : {1, -1, 0, INT32_MIN}) {
    SCOPED_TRACE(dividend);
    SetUp();
    push32(0);
    push32(static_cast<uint32_t>(dividend));
    ASSERT_EQ(callService(SVC_LONG_DIV), Leave::divideError);
    // Interrupt 0 is delivered at the instruction after the client's INT 60h, with the
    // operands popped and the client's segments in place.
    EXPECT_EQ(regs.sp(), kClientSp);
    EXPECT_EQ(regs.cs(), kClientCs);
    EXPECT_EQ(regs.ip, kCallIp);
    EXPECT_EQ(regs.ds(), kClientDs);
    EXPECT_EQ(regs.bx(), kMarkedBx);
    EXPECT_EQ(regs.bp(), kMarkedBp);
    EXPECT_EQ(signFlags(), dividend < 0 ? 3 : 0);
    EXPECT_EQ(dos.output(), "");
  }
}

// The four words of the operands are taken at once where they wrap nowhere, and one by
// one where they wrap inside SS (at SP = 0) or at the end of the megabyte: each case
// pushes 6 x 7 from `sp` in `ss` (the product at -8 of it) and looks for 42 and SP back.
TEST_F(LongServices, OperandsAreFoundWhereverTheStackWraps) {
  struct Case {
    const char* name;
    uint16_t ss, sp;
  };
  const Case cases[] = {
      {"inside the segment", kClientSs, 0x0100},
      {"up to the segment's last byte", kClientSs, 0x0000},  // pushed at FFF8h-FFFFh
      {"the last word wrapping at SP = 0", kClientSs, 0x0001},
      {"two words each side of SP = 0", kClientSs, 0x0004},
      {"up to the megabyte's last byte", 0xF000, 0x0000},
      {"across the end of the megabyte", 0xFFFF, 0x0014},
      {"the last word wrapping at 1 MiB", 0xFFFF, 0x0011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    regs.ss() = c.ss;
    regs.sp() = c.sp;
    push32(6);
    push32(7);
    ASSERT_EQ(callService(SVC_LONG_MUL), Leave::toClient);
    EXPECT_EQ(resultDxAx(), 42);
    EXPECT_EQ(regs.sp(), c.sp);
    EXPECT_EQ(signFlags(), 0);
  }
}

}  // namespace
}  // namespace rts86
