// Function 4Bh's failures and its overlays, on a register file and memory: what fails
// leaves no block behind and the caller's registers but AX and CF as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/support/FakeProgramFiles.h"
#include "tests/host/support/KernelFixture.h"

namespace rts86::host::testing {
namespace {

constexpr uint16_t kName = 0x0100;
constexpr uint16_t kBlock = 0x0180;
constexpr uint16_t kOverlaySegment = 0x5000;

// An MZ file of two header paragraphs, one relocation at 0000:0002, and the load module
// AA BB 34 12 CC.
std::vector<uint8_t> overlayExe() {
  std::vector<uint8_t> file(0x20, 0);
  const uint8_t header[] = {'M', 'Z', 0x25, 0, 1, 0, 1, 0, 2, 0};
  std::copy(std::begin(header), std::end(header), file.begin());
  file[0x18] = 0x1C;  // the relocation table
  file[0x1C] = 0x02;  // offset 0002h, segment 0000h
  for (const uint8_t b : std::vector<uint8_t>{0xAA, 0xBB, 0x34, 0x12, 0xCC}) file.push_back(b);
  return file;
}

class ExecCallTest : public KernelFixture {
 protected:
  ExecCallTest() {
    files.add("CHILD.COM", {0xB8, 0x00, 0x4C, 0xCD, 0x21});
    files.add("OVERLAY.EXE", overlayExe());
    files.add("DATA.BIN", {1, 2, 3});
    kernel.processes().files = &files;
  }

  void exec(uint8_t subfunction, const std::string& name) {
    poke(kName, name + std::string(1, '\0'));
    regs.es() = kDs;
    regs.bx() = kBlock;
    regs.dx() = kName;
    regs.ax() = makeWord(0x4B, subfunction);
    ASSERT_EQ(kernel.callFunction(regs), DosOutcome::resume);
  }

  FakeProgramFiles files;
};

TEST_F(ExecCallTest, FailuresGiveTheDosErrorAndLeaveTheArenaAsItWas) {
  const uint16_t psp = startProcess(0x100);
  memory.write16(psp, psp::ENVIRONMENT, 0);
  struct Case {
    std::string what;
    uint8_t subfunction;
    std::string name;
    uint16_t environment;  // the parameter block's
    uint16_t error;
  };
  const Case cases[] = {
      {"missing", 0x00, "C:\\NONE.COM", 0, 0x02},
      {"empty name", 0x00, "", 0, 0x02},
      {"name without its end", 0x00, std::string(200, 'A'), 0, 0x03},
      {"environment without its end", 0x00, "child.com", 0x6000, 0x0A},
      {"no such subfunction", 0x05, "child.com", 0, 0x01},
  };
  for (uint32_t i = 0; i < 0x8000; ++i) memory.write8(0x6000, static_cast<uint16_t>(i), 'A');
  for (const Case& c : cases) {
    const auto before = kernel.arena().blocks();
    memory.write16(kDs, kBlock, c.environment);
    regs.si() = 0x1111;
    exec(c.subfunction, c.name);
    EXPECT_TRUE(regs.test(flag::CF)) << c.what;
    EXPECT_EQ(regs.ax(), c.error) << c.what;
    EXPECT_EQ(regs.si(), 0x1111) << c.what;
    EXPECT_EQ(kernel.currentProcess(), psp) << c.what;
    const auto after = kernel.arena().blocks();
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->size(), before->size()) << c.what;
  }
}

// A parent that holds all the memory (as a .COM does until it shrinks) has none for a
// child.
TEST_F(ExecCallTest, AParentHoldingAllMemoryGetsError8) {
  startProcess(kernel.arena().largestFree());
  memory.write16(kDs, kBlock, 0);
  exec(0x00, "CHILD.COM");
  EXPECT_TRUE(regs.test(flag::CF));
  EXPECT_EQ(regs.ax(), 8);
}

TEST_F(ExecCallTest, AnOverlayIsLaidAtItsSegmentWithItsRelocationsAdded) {
  startProcess();
  memory.write16(kDs, kBlock, kOverlaySegment);
  memory.write16(kDs, kBlock + 2, 0x0100);
  exec(0x03, "overlay.exe");
  ASSERT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(memory.read16(kOverlaySegment, 0), 0xBBAA);
  EXPECT_EQ(memory.read16(kOverlaySegment, 2), 0x1334);
  EXPECT_EQ(memory.read8(kOverlaySegment, 4), 0xCC);

  // Any other file is laid as it is, with no prefix and no block of its own.
  const auto blocks = kernel.arena().blocks();
  exec(0x03, "data.bin");
  ASSERT_FALSE(regs.test(flag::CF));
  EXPECT_EQ(memory.read16(kOverlaySegment, 0), 0x0201);
  EXPECT_EQ(memory.read8(kOverlaySegment, 2), 3);
  EXPECT_EQ(kernel.arena().blocks()->size(), blocks->size());
}

TEST_F(ExecCallTest, TheRunningProgramsPrefixIsSetAndRead) {
  const uint16_t psp = startProcess();
  ASSERT_EQ(call(0x62), DosOutcome::resume);
  EXPECT_EQ(regs.bx(), psp);
  regs.bx() = 0x4321;
  ASSERT_EQ(call(0x50), DosOutcome::resume);
  regs.bx() = 0;
  ASSERT_EQ(call(0x51), DosOutcome::resume);
  EXPECT_EQ(regs.bx(), 0x4321);
}

}  // namespace
}  // namespace rts86::host::testing
