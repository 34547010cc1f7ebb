#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "resident/ResidentLayout.h"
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

// The client's DS and return address are stored in place, past the code map: where
// decoded code lies under any of their six bytes, the CPU is told of all six, and of
// nothing where it lies only beside them.
TEST_F(Dispatch, StoresOverDecodedCodeAreReported) {
  struct Writes : CodeWriteObserver {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    void codeWritten(uint32_t linear, uint32_t length) override {
      seen.emplace_back(linear, length);
    }
  } writes;
  const uint32_t code = AddressSpace::linear(resident.codeSegment(), 0);
  const uint32_t stored = code + layout::CLIENT_DS;
  struct Case {
    uint16_t marked;  // the code segment's byte under decoded code
    bool told;
  };
  const Case cases[] = {{layout::RESIDENT_DS + 1, false},
                        {layout::CLIENT_DS, true},
                        {layout::RETURN_TARGET + 3, true},
                        {layout::RETURN_TARGET + 4, false}};
  memory.setCodeObserver(&writes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    writes.seen.clear();
    memory.codeMap()[code + c.marked] = 1;
    ASSERT_EQ(callService(43), Leave::toClient);
    memory.codeMap()[code + c.marked] = 0;
    using Seen = std::vector<std::pair<uint32_t, uint32_t>>;
    const Seen expected = c.told ? Seen{{stored, 6}} : Seen{};
    EXPECT_EQ(writes.seen, expected);
  }
  memory.setCodeObserver(nullptr);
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
