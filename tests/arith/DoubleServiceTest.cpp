#include <gtest/gtest.h>

#include <string>

#include "arith/NumericData.h"
#include "errors/RuntimeError.h"
#include "resident/ServiceId.h"
#include "tests/arith/DoubleTestSupport.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

using testing::bitsOf;

const std::string kReport = "errno=31  *Overflow*";

// A client about to call a numeric service: every register it may find changed or
// unchanged holds a value of its own, and the flags carry arithmetic bits that the
// services (other than the comparison) must leave alone.
class NumericServices : public testing::ModuleFixture {
 protected:
  static constexpr uint16_t kFlags = 0x0202 | flag::CF | flag::ZF | flag::SF | flag::PF;

  void SetUp() override {
    regs.bx() = 0xB0B0;
    regs.cx() = 0xC0C0;
    regs.dx() = 0xD0D0;
    regs.si() = 0x5151;
    regs.di() = 0xD1D1;
    regs.bp() = 0xB1B1;
    regs.flags = kFlags;
  }

  // Pushes the operands as the client does, the first of the list first, and calls.
  Leave call(uint8_t service, std::initializer_list<uint64_t> doubles) {
    for (uint64_t d : doubles) push64(d);
    return call(service);
  }
  Leave call32(uint8_t service, uint32_t operand) {
    push32(operand);
    return call(service);
  }
  Leave call(uint8_t service) {
    before_ = regs;
    return callService(service);
  }

  uint64_t doubleResult() const {
    return (uint64_t{regs.bx()} << 48) | (uint64_t{regs.cx()} << 32) | (uint64_t{regs.dx()} << 16) |
           regs.ax();
  }
  uint32_t pairResult() const { return (uint32_t{regs.dx()} << 16) | regs.ax(); }
  uint64_t operandBuffer() const {
    uint64_t bits = 0;
    for (int w = 3; w >= 0; --w) {
      bits = (bits << 16) | resident.data16(static_cast<uint16_t>(layout::OPERAND_BUFFER + 2 * w));
    }
    return bits;
  }

  // The registers that the service does not name come back as they were, and so do
  // SP (the operands removed), DS, ES and the return address.
  void expectUnchangedBut(std::initializer_list<Reg16> changed) {
    for (Reg16 reg : {Reg16::BX, Reg16::CX, Reg16::DX, Reg16::DI, Reg16::BP}) {
      if (std::find(changed.begin(), changed.end(), reg) == changed.end()) {
        EXPECT_EQ(regs[reg], before_[reg]) << "register " << static_cast<int>(reg);
      }
    }
    expectOperandsRemovedAndSegmentsKept();
  }

  Registers before_;
};

TEST_F(NumericServices, DoubleArithmeticReturnsInAxDxCxBx) {
  struct Case {
    uint8_t service;
    uint64_t right, left;  // pushed in this order: the left one lies at SS:SP
    uint64_t result;
  };
  const Case cases[] = {
      {SVC_DOUBLE_ADD, bitsOf(0.2), bitsOf(0.1), 0x3FD3333333333333},
      {SVC_DOUBLE_ADD, bitsOf(-2.5), bitsOf(2.5), 0},
      {SVC_DOUBLE_SUB, bitsOf(2.0), bitsOf(1.0), bitsOf(-1.0)},
      {SVC_DOUBLE_SUB, bitsOf(0x1p-52), bitsOf(1.0), bitsOf(1.0)},
      {SVC_DOUBLE_MUL, bitsOf(0.2), bitsOf(0.1), 0x3F947AE147AE147A},
      {SVC_DOUBLE_MUL, bitsOf(2.0), bitsOf(0x1p1023), 0x7FF0000000000000},
      {SVC_DOUBLE_MUL, bitsOf(1e-300), bitsOf(1e-300), 0},
      {SVC_DOUBLE_DIV, bitsOf(3.0), bitsOf(1.0), 0x3FD5555555555554},
      {SVC_DOUBLE_DIV, bitsOf(3.0), bitsOf(10.0), 0x400AAAAAAAAAAAAA},
      {SVC_DOUBLE_DIV, bitsOf(2.0), bitsOf(1.0), bitsOf(0.5)},
      {SVC_DOUBLE_DIV, bitsOf(1.0), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.service) + " " + std::to_string(c.result));
    SetUp();
    ASSERT_EQ(call(c.service, {c.right, c.left}), Leave::toClient);
    EXPECT_EQ(doubleResult(), c.result);
    EXPECT_EQ(operandBuffer(), c.result);  // packed there, then loaded
    EXPECT_EQ(regs.si(), 2 * c.service);
    EXPECT_EQ(regs.flags, kFlags);
    expectUnchangedBut({Reg16::BX, Reg16::CX, Reg16::DX});
    EXPECT_EQ(dos.output(), "");
  }
}

TEST_F(NumericServices, NegationTakesOneOperand) {
  ASSERT_EQ(call(SVC_DOUBLE_NEG, {bitsOf(1.5)}), Leave::toClient);
  EXPECT_EQ(doubleResult(), 0xBFF8000000000000u);
  expectUnchangedBut({Reg16::BX, Reg16::CX, Reg16::DX});
  SetUp();
  ASSERT_EQ(call(SVC_DOUBLE_NEG, {bitsOf(-0.0)}), Leave::toClient);
  EXPECT_EQ(doubleResult(), 0u);
}

TEST_F(NumericServices, OverflowWritesTheReportAndSaturates) {
  struct Case {
    uint8_t service;
    uint64_t right, left;
    uint64_t result;
  };
  const Case cases[] = {
      {SVC_DOUBLE_MUL, bitsOf(4.0), bitsOf(0x1p1023), 0x7FFFFFFFFFFFFFFF},
      {SVC_DOUBLE_MUL, bitsOf(1e300), bitsOf(-1e300), 0xFFFFFFFFFFFFFFFF},
      {SVC_DOUBLE_ADD, 0x7FF0000000000000, 0x7FF0000000000000, 0x7FFFFFFFFFFFFFFF},
      {SVC_DOUBLE_SUB, 0x7FF0000000000000, 0xFFF0000000000000, 0xFFFFFFFFFFFFFFFF},
      {SVC_DOUBLE_DIV, bitsOf(1e-300), bitsOf(1e300), 0x7FFFFFFFFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.service));
    SetUp();
    dos.takeOutput();
    resident.setData16(layout::NUMERIC_ERROR_CODE, 0);
    ASSERT_EQ(call(c.service, {c.right, c.left}), Leave::toClient);
    EXPECT_EQ(doubleResult(), c.result);
    // No line end: the client's next output continues on the same line.
    EXPECT_EQ(dos.output(), kReport);
    EXPECT_EQ(resident.data16(layout::NUMERIC_ERROR_CODE), 31);
    expectUnchangedBut({Reg16::BX, Reg16::CX, Reg16::DX});
  }
}

TEST_F(NumericServices, ZeroExponentDivisorStopsWithDoubleOverflow) {
  const std::string banner = "\r\n\x1b[7mError: DOUBLE overflow\x1b[0m\r\n";
  for (uint64_t divisor : {uint64_t{0}, uint64_t{0x8000000000000000}, uint64_t{0x000FFFFFFFFFFFFF},
                           uint64_t{0x800FFFFFFFFFFFFF}}) {
    SCOPED_TRACE(divisor);
    SetUp();
    dos.takeOutput();
    dos.clearExit();
    dos.type("z");
    ASSERT_EQ(call(SVC_DOUBLE_DIV, {divisor, bitsOf(1.0)}), Leave::ended);
    EXPECT_EQ(dos.output().substr(0, banner.size()), banner);
    EXPECT_EQ(dos.exitStatus(), QUIT_STATUS);
    // Both operands were removed before the stop; the stop finds the procedure and the
    // frame through the client's BX and BP.
    EXPECT_EQ(regs.sp(), kClientSp);
    EXPECT_EQ(regs.bx(), 0xB0B0);
    EXPECT_EQ(regs.bp(), 0xB1B1);
    EXPECT_EQ(resident.returnTargetOffset(), kCallIp);
  }
}

TEST_F(NumericServices, ComparisonReturnsCarryAndZeroAndAxTheClientSi) {
  struct Case {
    uint64_t right, left;
    bool carry, zero;
  };
  const Case cases[] = {
      {0, 0x8000000000000000, false, true},
      {0, 0x000FFFFFFFFFFFFF, false, true},
      {0x3FF0000000000001, bitsOf(1.0), true, false},
      {bitsOf(-2.0), bitsOf(-1.0), false, false},
      {bitsOf(1.0), bitsOf(-1.0), true, false},
      {0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, false, false},
  };
  for (const Case& c : cases) {
    for (uint16_t flagsIn : {uint16_t{0x0202}, kFlags}) {
      SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(flagsIn));
      SetUp();
      regs.flags = flagsIn;
      ASSERT_EQ(call(SVC_DOUBLE_CMP, {c.right, c.left}), Leave::toClient);
      EXPECT_EQ(regs.test(flag::CF), c.carry);
      EXPECT_EQ(regs.test(flag::ZF), c.zero);
      EXPECT_EQ(regs.flags & (flag::IF | flag::DF | flag::TF), flagsIn & flag::IF);
      EXPECT_EQ(regs.ax(), 0x5151);
      expectUnchangedBut({});
    }
  }
}

TEST_F(NumericServices, ConversionsToLongAndReal) {
  struct Case {
    uint8_t service;
    uint64_t operand;  // a DOUBLE, or a REAL or LONG in the low 32 bits
    uint32_t result;
    bool overflow;
  };
  const Case cases[] = {
      {SVC_DOUBLE_TO_LONG, bitsOf(-1.9999), 0xFFFFFFFF, false},
      {SVC_DOUBLE_TO_LONG, bitsOf(3.0e9), 0xB2D05E00, false},
      {SVC_DOUBLE_TO_LONG, bitsOf(0x1p32), 0x7FFFFFFF, true},
      {SVC_DOUBLE_TO_LONG, bitsOf(-0x1p32), 0x80000000, true},
      {SVC_DOUBLE_TO_REAL, bitsOf(0.1), 0x3DCCCCCD, false},
      {SVC_DOUBLE_TO_REAL, bitsOf(1.0 + 0x1p-24), 0x3F800001, false},
      {SVC_DOUBLE_TO_REAL, bitsOf(1e38), 0x7FFFFFFF, true},
      {SVC_DOUBLE_TO_REAL, bitsOf(-1e38), 0xFFFFFFFF, true},
      {SVC_REAL_TO_LONG, 0xC0400000, 0xFFFFFFFD, false},  // -3.0
      {12, 0x3FFFFFFF, 1, false},                         // 1.9999999
      {13, 0x4F000000, 0x80000000, false},                // 2^31 wraps
      {17, 0x4F800000, 0x7FFFFFFF, true},                 // 2^32
      {17, 0xCF800000, 0x80000000, true},
      {SVC_LONG_TO_REAL, 16777217, 0x4B800001, false},
      {SVC_LONG_TO_REAL, 0x80000000, 0xCF000000, false},
      {SVC_LONG_TO_REAL, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.service) + " " + std::to_string(c.operand));
    SetUp();
    dos.takeOutput();
    const bool doubleOperand = c.service == SVC_DOUBLE_TO_LONG || c.service == SVC_DOUBLE_TO_REAL;
    ASSERT_EQ(doubleOperand ? call(c.service, {c.operand})
                            : call32(c.service, static_cast<uint32_t>(c.operand)),
              Leave::toClient);
    EXPECT_EQ(pairResult(), c.result);
    EXPECT_EQ(dos.output(), c.overflow ? kReport : "");
    EXPECT_EQ(regs.flags, kFlags);
    expectUnchangedBut({Reg16::DX});
  }
}

TEST_F(NumericServices, ConversionsToDouble) {
  struct Case {
    uint8_t service;
    uint32_t operand;
    uint64_t result;
  };
  const Case cases[] = {
      {SVC_LONG_TO_DOUBLE, 2147483647, 0x41DFFFFFFFC00000},
      {SVC_LONG_TO_DOUBLE, 0xFFFFFFFF, 0xBFF0000000000000},
      {SVC_LONG_TO_DOUBLE, 0, 0},
      {SVC_REAL_TO_DOUBLE, 0x7F800000, 0x47F0000000000000},
      {SVC_REAL_TO_DOUBLE, 0x00400000, 0},
      {SVC_REAL_TO_DOUBLE, 0x80000000, 0},
      {SVC_REAL_TO_DOUBLE, 0xBDCCCCCD, 0xBFB99999A0000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.service) + " " + std::to_string(c.operand));
    SetUp();
    ASSERT_EQ(call32(c.service, c.operand), Leave::toClient);
    EXPECT_EQ(doubleResult(), c.result);
    EXPECT_EQ(operandBuffer(), c.result);
    EXPECT_EQ(dos.output(), "");
    expectUnchangedBut({Reg16::BX, Reg16::CX, Reg16::DX});
  }
}

TEST_F(NumericServices, OperandsPassThroughTheScratchArea) {
  // The comparison leaves its last operand, the right one, in operandBuffer; the glue
  // has kept its return word.
  resident.setData16(layout::GLUE_RETURN, 0);
  ASSERT_EQ(call(SVC_DOUBLE_CMP, {0x1122334455667788, bitsOf(1.0)}), Leave::toClient);
  EXPECT_EQ(operandBuffer(), 0x1122334455667788u);
  EXPECT_NE(resident.data16(layout::GLUE_RETURN), 0);
}

TEST_F(NumericServices, TheReportTextsLieInTheDataSegment) {
  const uint16_t data = resident.dataSegment();
  EXPECT_EQ(peek(data, numeric_data::ERRNO_TEXT, 7), std::string("errno=\0", 7));
  EXPECT_EQ(peek(data, numeric_data::OVERFLOW_TEXT, 13), std::string("  *Overflow*\0", 13));
  EXPECT_EQ(resident.data16(numeric_data::MILLION_SLOT + 6), 0x412E);
  EXPECT_EQ(resident.data16(numeric_data::DIGIT_VALUE_SLOTS + 8 * 8 + 6), 0x4022);  // 9.0
}

}  // namespace
}  // namespace rts86
