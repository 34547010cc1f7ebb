// Function 4Bh through the machine: a parent runs a child (.COM or .EXE), resumes with
// its registers, reads the child's end with 4Dh, and finds its vectors and its memory
// as DOS leaves them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/support/FakeProgramFiles.h"
#include "tests/host/support/MachineFixture.h"

namespace rts86::host::testing {
namespace {

class ExecTest : public MachineFixture {
 protected:
  ExecTest() {
    for (const char* name : {"exitcode.com", "relocs.exe", "tail.com", "setbreak.com", "tsr.com",
                             "keep31.com", "exec.com", "readkeys.com"}) {
      std::string dosName;
      for (const char* c = name; *c != '\0'; ++c) dosName += static_cast<char>(std::toupper(*c));
      files.add(dosName, testProgram(name).bytes);
    }
    files.add("EMPTY.COM", {});
    machine.kernel().processes().files = &files;
  }

  FakeProgramFiles files;
};

TEST_F(ExecTest, TheParentResumesWithItsRegistersAndReadsHowTheChildEnded) {
  struct Case {
    std::string child;
    std::string output;
    uint8_t parentCode;
  };
  const Case cases[] = {
      {"exitcode.com", "regs ok rc=002A vec ok mem ok", 0},
      {"relocs.exe", "relocated\r\nfar call\r\nregs ok rc=0007 vec ok mem ok", 0},
      // The tail the parent passed, and the child's own name at its environment's end.
      {"tail.com", "[ from parent]C:\\TAIL.COMregs ok rc=0000 vec ok mem ok", 0},
      // Vector 23h comes back from the child's prefix.
      {"setbreak.com", "regs ok rc=0001 vec ok mem ok", 0},
      // Kept resident: 4Dh's AH is 3, and the memory stays the child's.
      {"tsr.com", "stayingregs ok rc=0300 vec ok mem kept", 0},
      {"keep31.com", "regs ok rc=0305 vec ok mem kept", 0},
      // Two levels: the child is the parent program again, told to run FROM.
      {"exec.com", "err=0002 ext=0002 0803 0200regs ok rc=0001 vec ok mem ok", 0},
      {"missing.com", "err=0002 ext=0002 0803 0200", 1},
      {"empty.com", "err=000B ext=000B 0903 0100", 1},
  };
  for (const Case& c : cases) {
    const RunOutcome outcome = run("exec.com", {c.child});
    EXPECT_EQ(outcome.end, RunEnd::exited) << c.child << ": " << outcome.message;
    EXPECT_EQ(outcome.code, c.parentCode) << c.child;
    EXPECT_EQ(console.takeOutput(), c.output) << c.child;
  }
}

TEST_F(ExecTest, EveryBlockIsFreeAfterTheParentEndsUnlessAChildStayedResident) {
  const std::vector<MemoryBlock> before = blocksAfterResident();
  ASSERT_EQ(before.size(), 1u);
  (void)run("exec.com", {"relocs.exe"});
  std::vector<MemoryBlock> after = blocksAfterResident();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].owner, 0);
  EXPECT_EQ(after[0].paragraphs, before[0].paragraphs);

  (void)run("exec.com", {"keep31.com"});
  after = blocksAfterResident();
  // The parent's blocks are free again; the child's environment and its 20h paragraphs
  // stay after them.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0].owner, 0);
  EXPECT_EQ(after[1].owner, after[2].segment());
  EXPECT_EQ(after[2].owner, after[2].segment());
  EXPECT_EQ(after[2].paragraphs, 0x20);
  EXPECT_EQ(after[3].owner, 0);
}

// Ctrl-C in the child ends it by the default interrupt 23h handling; its parent goes on
// and reads that end (AH = 1) from 4Dh.
TEST_F(ExecTest, CtrlCEndsTheChildAndThenTheParentGoesOn) {
  console.type("ab\x03");
  const RunOutcome outcome = run("exec.com", {"readkeys.com"});
  EXPECT_EQ(outcome.end, RunEnd::exited) << outcome.message;
  EXPECT_EQ(console.takeOutput(), "ab^C\r\nregs ok rc=0100 vec ok mem ok");
}

// A run that stops while a child waits for a key that will never come ends the parent
// too, and gives both their memory back.
TEST_F(ExecTest, ARunStoppedUnderAChildEndsItsParentsToo) {
  const std::vector<MemoryBlock> before = blocksAfterResident();
  const RunOutcome outcome = run("exec.com", {"readkeys.com"});
  EXPECT_EQ(outcome.end, RunEnd::inputUsedUp);
  EXPECT_EQ(machine.kernel().currentProcess(), 0);
  const std::vector<MemoryBlock> after = blocksAfterResident();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].paragraphs, before[0].paragraphs);
  // The machine goes on: the next program runs as usual.
  console.takeOutput();
  EXPECT_EQ(run("exitcode.com").code, 42);
}

}  // namespace
}  // namespace rts86::host::testing
