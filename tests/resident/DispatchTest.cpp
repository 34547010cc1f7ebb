#include <gtest/gtest.h>

#include "resident/ServiceId.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

using testing::ModuleFixture;

class Dispatch : public ModuleFixture {};

TEST_F(Dispatch, UnknownServiceChangesOnlyAxAndSi) {
  regs.bx() = 0x1111;
  regs.cx() = 0x2222;
  regs.dx() = 0x3333;
  regs.si() = 0x4444;
  regs.di() = 0x5555;
  regs.bp() = 0x6666;
  regs.flags = 0x0202 | flag::CF;
  regs.ax() = 0x1200;
  const Registers before = regs;
  ASSERT_EQ(callService(43), Leave::toClient);
  EXPECT_EQ(regs.ax(), 0x4444);
  EXPECT_EQ(regs.si(), 86);
  for (auto r : {Reg16::BX, Reg16::CX, Reg16::DX, Reg16::DI, Reg16::BP, Reg16::SP}) {
    EXPECT_EQ(regs[r], before[r]);
  }
  EXPECT_EQ(regs.ds(), kClientDs);
  EXPECT_EQ(regs.es(), kClientEs);
  EXPECT_EQ(regs.ss(), kClientSs);
  EXPECT_EQ(regs.flags, before.flags);
  EXPECT_EQ(regs.cs(), kClientCs);
  EXPECT_EQ(regs.ip, kCallIp);
}

TEST_F(Dispatch, StoresClientDsAndReturnTarget) {
  returnIp = 0xABCD;
  returnCs = 0x1357;
  regs.ds() = 0x2468;
  ASSERT_EQ(callService(43), Leave::toClient);
  EXPECT_EQ(resident.clientDs(), 0x2468);
  EXPECT_EQ(resident.returnTargetOffset(), 0xABCD);
  EXPECT_EQ(resident.returnTargetSegment(), 0x1357);
  EXPECT_EQ(regs.ds(), 0x2468);
  EXPECT_EQ(regs.cs(), 0x1357);
  EXPECT_EQ(regs.ip, 0xABCD);
}

TEST_F(Dispatch, EnterCheckReturnsWithAxTheClientSi) {
  // AH plays no part; the handler sets neither AX nor SI.
  regs.ax() = 0xFF00;
  regs.si() = 3;
  regs.dx() = 3;
  regs.sp() = 0x0100;
  ASSERT_EQ(callService(SVC_ENTER_CHECK), Leave::toClient);
  EXPECT_EQ(regs.ax(), 3);
  EXPECT_EQ(regs.si(), 28);
  EXPECT_EQ(regs.dx(), 3);
  EXPECT_EQ(regs.sp(), 0x0100);
  EXPECT_EQ(regs.ds(), kClientDs);
  EXPECT_EQ(dos.output(), "");
}

}  // namespace
}  // namespace rts86
