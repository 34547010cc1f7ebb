// The FCB functions of DOS 1 programs on a drive in a scratch folder.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/support/KernelFixture.h"
#include "tests/host/support/ScratchFolder.h"

namespace rts86::host::testing {
namespace {

constexpr uint16_t kFcb = 0x0100;
constexpr uint16_t kDta = 0x0400;

class FcbFunctionsTest : public KernelFixture {
 protected:
  FcbFunctionsTest() {
    EXPECT_EQ(kernel.drives().map('C', scratch.path().string(), false), std::nullopt);
    startProcess();
    kernel.setDta(kDs, kDta);
  }
  // An FCB of drive 0 (the current one) and an 11-byte padded name.
  void layFcb(const std::string& padded, uint16_t at = kFcb) {
    poke(at, std::string(1, '\0') + padded + std::string(0x25 - 12, '\0'));
  }
  uint8_t callFcb(uint8_t function, uint16_t at = kFcb) {
    regs.dx() = at;
    regs.ax() = makeWord(function, 0);
    EXPECT_EQ(kernel.callFunction(regs), DosOutcome::resume);
    return al(regs);
  }
  void setRecordSize(uint16_t size) { memory.write16(kDs, kFcb + 0x0E, size); }
  void setRandom(uint32_t record) {
    memory.write16(kDs, kFcb + 0x21, static_cast<uint16_t>(record));
    memory.write16(kDs, kFcb + 0x23, static_cast<uint16_t>(record >> 16));
  }
  uint32_t random() const {
    return uint32_t{memory.read16(kDs, kFcb + 0x23)} << 16 | memory.read16(kDs, kFcb + 0x21);
  }

  ScratchFolder scratch;
};

TEST_F(FcbFunctionsTest, RecordsAreWrittenAndReadSequentiallyRandomlyAndInBlocks) {
  layFcb("DATA    DAT");
  ASSERT_EQ(callFcb(0x16), 0);
  EXPECT_EQ(memory.read8(kDs, kFcb), 3) << "the drive is filled in";
  EXPECT_EQ(memory.read16(kDs, kFcb + 0x0E), 128);
  setRecordSize(4);
  for (const char* record : {"aaaa", "bbbb", "cccc"}) {
    poke(kDta, record);
    EXPECT_EQ(callFcb(0x15), 0);
  }
  EXPECT_EQ(memory.read16(kDs, kFcb + 0x10), 12) << "the file size follows";
  EXPECT_EQ(callFcb(0x10), 0);
  EXPECT_EQ(scratch.read("data.dat"), "aaaabbbbcccc");
  EXPECT_EQ(callFcb(0x10), 0xFF) << "closed twice";

  layFcb("data    dat");
  ASSERT_EQ(callFcb(0x0F), 0);
  EXPECT_EQ(memory.read16(kDs, kFcb + 0x10), 12);
  setRecordSize(5);
  EXPECT_EQ(callFcb(0x23), 0);
  EXPECT_EQ(random(), 3u) << "12 bytes are three records of five, the last in part";
  setRandom(1);
  EXPECT_EQ(callFcb(0x21), 0);
  EXPECT_EQ(peek(kDta, 5), "bbbcc");
  setRandom(2);
  EXPECT_EQ(callFcb(0x21), 3) << "a part of a record, the rest zeros";
  EXPECT_EQ(peek(kDta, 5), std::string("cc\0\0\0", 5));
  setRandom(3);
  EXPECT_EQ(callFcb(0x21), 1) << "past the end";

  setRecordSize(4);
  setRandom(0);
  regs.cx() = 5;
  EXPECT_EQ(callFcb(0x27), 1);
  EXPECT_EQ(regs.cx(), 3) << "three records there";
  EXPECT_EQ(random(), 3u);
  EXPECT_EQ(peek(kDta, 12), "aaaabbbbcccc");

  setRandom(1);
  regs.cx() = 0;
  EXPECT_EQ(callFcb(0x28), 0);
  EXPECT_EQ(callFcb(0x10), 0);
  EXPECT_EQ(scratch.read("data.dat"), "aaaa") << "no records: the size is set";
}

TEST_F(FcbFunctionsTest, FindRenameAndDeleteWithWildcards) {
  scratch.write("one.txt", "1");
  scratch.write("two.txt", "22");
  scratch.write("three.doc", "333");
  layFcb("????????TXT");
  std::string found;
  for (uint8_t result = callFcb(0x11); result == 0; result = callFcb(0x12)) {
    found += peek(kDta + 1, 11) + "|";
  }
  EXPECT_EQ(found, "ONE     TXT|TWO     TXT|");
  EXPECT_EQ(memory.read8(kDs, kDta), 3) << "the drive, then the directory entry";

  layFcb("T???????TXT");
  poke(kFcb + 0x11, "????????BAK");
  EXPECT_EQ(callFcb(0x17), 0);
  EXPECT_EQ(scratch.read("two.bak"), "22");
  layFcb("????????BAK");
  EXPECT_EQ(callFcb(0x13), 0);
  EXPECT_TRUE(scratch.read("two.bak").empty());
  EXPECT_EQ(callFcb(0x13), 0xFF) << "nothing left to delete";
  layFcb("MISSING TXT");
  EXPECT_EQ(callFcb(0x0F), 0xFF);
  EXPECT_EQ(callFcb(0x11), 0xFF);
  EXPECT_EQ(callFcb(0x14), 1) << "an FCB that was never opened";
}

TEST_F(FcbFunctionsTest, AnExtendedFcbFindsFolders) {
  scratch.write("sub/x", "");
  // FFh, five reserved bytes, the attributes, then the FCB.
  poke(kFcb, std::string("\xFF\0\0\0\0\0\x10", 7));
  layFcb("???????????", kFcb + 7);
  EXPECT_EQ(callFcb(0x11), 0);
  EXPECT_EQ(memory.read8(kDs, kDta), 0xFF);
  EXPECT_EQ(peek(kDta + 8, 11), "SUB        ");
  EXPECT_EQ(memory.read8(kDs, kDta + 8 + 0x0B), 0x10);
}

}  // namespace
}  // namespace rts86::host::testing
