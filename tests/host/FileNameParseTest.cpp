// Function 29h, parsing a name into an FCB under each flag of AL, and the loader filling
// the prefix's two FCBs from the command tail with it.

#include <gtest/gtest.h>

#include <string>

#include "host/dos/ProcessLoader.h"
#include "tests/host/support/FakeProgramFiles.h"
#include "tests/host/support/KernelFixture.h"

namespace rts86::host::testing {
namespace {

constexpr uint16_t kText = 0x0100;
constexpr uint16_t kFcb = 0x0300;
// What the FCB holds before each parse: drive D: and "OLDNAME OLD", to see what a
// flag keeps.
const std::string kOldFcb = std::string("\x04", 1) + "OLDNAME OLD";

class FileNameParseTest : public KernelFixture {
 protected:
  // Only drive C: exists.
  FileNameParseTest() { kernel.processes().files = &files; }

  // Parses `text` with flags `al`; the FCB's first twelve bytes after it.
  std::string parse(const std::string& text, uint8_t al) {
    poke(kText, text + std::string(1, '\0'));
    poke(kFcb, kOldFcb);
    regs.es() = kDs;
    regs.si() = kText;
    regs.di() = kFcb;
    regs.ax() = makeWord(0x29, al);
    EXPECT_EQ(kernel.callFunction(regs), DosOutcome::resume);
    return peek(kFcb, 12);
  }

  FakeProgramFiles files;
};

std::string fcb(char drive, const std::string& name) {
  return std::string(1, drive) + name;
}

TEST_F(FileNameParseTest, NamesFlagsAndWhatIsLeftOfTheText) {
  struct Case {
    std::string text;
    uint8_t flags;
    std::string fcb;
    uint8_t status;
    uint16_t consumed;  // characters of the text parsed
  };
  const Case cases[] = {
      {"hello.txt", 0x00, fcb(0, "HELLO   TXT"), 0x00, 9},
      {"  c:readme.1st rest", 0x00, fcb(3, "README  1ST"), 0x00, 14},
      {"toolongname.text", 0x00, fcb(0, "TOOLONGNTEX"), 0x00, 16},
      {"*.c", 0x00, fcb(0, "????????C  "), 0x01, 3},
      {"a?c*x.*", 0x00, fcb(0, "A?C????????"), 0x01, 7},
      // A drive that does not exist: AL = FFh, the name parsed all the same.
      {"q:game.exe", 0x00, fcb(17, "GAME    EXE"), 0xFF, 10},
      // Separators: skipped only with bit 0; otherwise the name ends at once.
      {";prog", 0x01, fcb(0, "PROG       "), 0x00, 5},
      {" , prog", 0x01, fcb(0, "PROG       "), 0x00, 7},
      {";prog", 0x00, fcb(0, "           "), 0x00, 0},
      // Bits 1 to 3 keep the drive, name and extension the text does not give.
      {"", 0x0E, kOldFcb, 0x00, 0},
      {"new", 0x0E, std::string("\x04", 1) + "NEW     OLD", 0x00, 3},
      {"c:.x", 0x0E, fcb(3, "OLDNAME X  "), 0x00, 4},
      {"", 0x00, fcb(0, "           "), 0x00, 0},
      // A name ends at the characters DOS does not allow in one.
      {"ab+cd", 0x00, fcb(0, "AB         "), 0x00, 2},
      {"x/y", 0x00, fcb(0, "X          "), 0x00, 1},
      // Code page 437 letters in capitals, as the country's table has them.
      {"\x82t\x84.\x81", 0x00, fcb(0, "\x90T\x8E     \x9A  "), 0x00, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.text, c.flags), c.fcb) << c.text;
    EXPECT_EQ(al(regs), c.status) << c.text;
    EXPECT_EQ(regs.si(), kText + c.consumed) << c.text;
    EXPECT_EQ(regs.di(), kFcb) << c.text;
  }
}

// The loader parses the first two names of the tail into 5Ch and 6Ch, skipping the
// separators before each, and gives AL and AH = FFh for a drive that does not exist.
TEST_F(FileNameParseTest, TheLoaderFillsThePrefixFcbsFromTheTail) {
  struct Case {
    std::string tail;
    std::string first;
    std::string second;
    uint16_t ax;
  };
  const Case cases[] = {
      {" in.txt out.txt", fcb(0, "IN      TXT"), fcb(0, "OUT     TXT"), 0x0000},
      {" c:*.bas,b:list", fcb(3, "????????BAS"), fcb(2, "LIST       "), 0xFF00},
      {" x:one", fcb(24, "ONE        "), fcb(0, "           "), 0x00FF},
      {"", fcb(0, "           "), fcb(0, "           "), 0x0000},
  };
  for (const Case& c : cases) {
    const uint16_t psp = startProcess();
    layProgramSegmentPrefix(memory, psp, PrefixContents{0, psp, 0, c.tail});
    EXPECT_EQ(fillPrefixFcbs(kernel, psp), c.ax) << c.tail;
    std::string first;
    std::string second;
    for (uint16_t i = 0; i < 12; ++i) {
      first += static_cast<char>(memory.read8(psp, static_cast<uint16_t>(psp::FCB1 + i)));
      second += static_cast<char>(memory.read8(psp, static_cast<uint16_t>(psp::FCB2 + i)));
    }
    EXPECT_EQ(first, c.first) << c.tail;
    EXPECT_EQ(second, c.second) << c.tail;
    kernel.endProcess(EndCause::exit, 0);
  }
}

}  // namespace
}  // namespace rts86::host::testing
