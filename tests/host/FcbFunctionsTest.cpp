// The kernel's FCB functions on a drive in a scratch folder: files made, written, read
// back by records and found, through standard and extended FCBs.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "host/dos/FcbLayout.h"
#include "tests/host/support/KernelFixture.h"
#include "tests/host/support/ScratchFolder.h"

namespace rts86::host::testing {
namespace {

constexpr uint16_t kFcb = 0x0100;
constexpr uint16_t kDta = 0x0800;
constexpr uint8_t kDriveC = 3;  // an FCB's drive byte: 1 is A:

class FcbFunctionsTest : public KernelFixture {
 protected:
  FcbFunctionsTest() {
    EXPECT_EQ(kernel.drives().map('C', scratch.path().string(), false), std::nullopt);
    startProcess();
    kernel.setDta(kDs, kDta);
  }

  // Lays an FCB at `at` for "NAME    EXT" (eleven bytes), all else zero; an extended
  // one with `attributes` when `extended`. Returns the offset of its standard part.
  uint16_t layFcb(const std::string& name11, uint8_t drive = 0, uint16_t at = kFcb,
                  bool extended = false, uint8_t attributes = 0) {
    poke(at, std::string(0x2C, '\0'));
    uint16_t fcb = at;
    if (extended) {
      memory.write8(kDs, at, fcb::EXTENDED_FLAG);
      memory.write8(kDs, static_cast<uint16_t>(at + fcb::EXTENDED_ATTRIBUTES), attributes);
      fcb = static_cast<uint16_t>(at + fcb::EXTENDED_PREFIX);
    }
    memory.write8(kDs, fcb, drive);
    poke(static_cast<uint16_t>(fcb + fcb::NAME), name11);
    return fcb;
  }
  // Calls `function` with DS:DX at `at`; AL.
  uint8_t callFcb(uint8_t function, uint16_t at = kFcb) {
    regs.dx() = at;
    regs.ax() = makeWord(function, 0x55);
    EXPECT_EQ(kernel.callFunction(regs), DosOutcome::resume);
    return al(regs);
  }
  uint16_t field16(uint16_t fcb, uint16_t field) const {
    return memory.read16(kDs, static_cast<uint16_t>(fcb + field));
  }
  uint32_t field32(uint16_t fcb, uint16_t field) const {
    return read32(memory, kDs, static_cast<uint16_t>(fcb + field));
  }
  void setRecordSize(uint16_t fcb, uint16_t size) {
    memory.write16(kDs, static_cast<uint16_t>(fcb + fcb::RECORD_SIZE), size);
  }
  void setRandom(uint16_t fcb, uint32_t record) {
    write32(memory, kDs, static_cast<uint16_t>(fcb + fcb::RANDOM_RECORD), record);
  }
  uint32_t currentRecord(uint16_t fcb) const {
    return field16(fcb, fcb::CURRENT_BLOCK) * 128u +
           memory.read8(kDs, static_cast<uint16_t>(fcb + fcb::CURRENT_RECORD));
  }

  ScratchFolder scratch;
};

TEST_F(FcbFunctionsTest, RecordsWrittenSequentiallyReadBackAfterAnOpen) {
  const uint16_t fcb = layFcb("DATA    TXT");
  ASSERT_EQ(callFcb(0x16), fcb::DONE);
  EXPECT_EQ(memory.read8(kDs, fcb), kDriveC) << "the current drive made explicit";
  EXPECT_EQ(field16(fcb, fcb::RECORD_SIZE), 128);
  EXPECT_EQ(field32(fcb, fcb::FILE_SIZE), 0u);
  setRecordSize(fcb, 5);
  for (const char* record : {"hello", "world"}) {
    poke(kDta, record);
    EXPECT_EQ(callFcb(0x15), fcb::DONE);
  }
  EXPECT_EQ(currentRecord(fcb), 2u);
  EXPECT_EQ(field32(fcb, fcb::FILE_SIZE), 10u) << "the size follows the writes";
  ASSERT_EQ(callFcb(0x10), fcb::DONE);
  EXPECT_EQ(scratch.read("data.txt"), "helloworld") << "a new file takes a lower-case name";

  poke(static_cast<uint16_t>(fcb + fcb::CURRENT_BLOCK), std::string(4, '\x77'));
  ASSERT_EQ(callFcb(0x0F), fcb::DONE);
  EXPECT_EQ(field16(fcb, fcb::CURRENT_BLOCK), 0);
  EXPECT_EQ(field16(fcb, fcb::RECORD_SIZE), 128);
  EXPECT_EQ(field32(fcb, fcb::FILE_SIZE), 10u);
  EXPECT_NE(field16(fcb, fcb::DATE), 0) << "the file's date";
  setRecordSize(fcb, 4);
  memory.write8(kDs, static_cast<uint16_t>(fcb + fcb::CURRENT_RECORD), 0);
  struct Step {
    uint8_t result;
    std::string record;
  };
  const Step steps[] = {{fcb::DONE, "hell"},
                        {fcb::DONE, "owor"},
                        {fcb::PARTIAL_RECORD, std::string("ld\0\0", 4)},
                        {fcb::END_OF_FILE, std::string("ld\0\0", 4)}};
  for (const Step& step : steps) {
    EXPECT_EQ(callFcb(0x14), step.result);
    EXPECT_EQ(peek(kDta, 4), step.record);
  }
  EXPECT_EQ(currentRecord(fcb), 3u) << "a read at the end does not move on";
  EXPECT_EQ(callFcb(0x10), fcb::DONE);
}

TEST_F(FcbFunctionsTest, RandomRecordsAndBlocks) {
  scratch.write("rand.dat", "AAABBBCCCDD");
  const uint16_t fcb = layFcb("RAND    DAT", kDriveC);
  ASSERT_EQ(callFcb(0x0F), fcb::DONE);
  setRecordSize(fcb, 3);

  setRandom(fcb, 2);
  EXPECT_EQ(callFcb(0x21), fcb::DONE);
  EXPECT_EQ(peek(kDta, 3), "CCC");
  EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), 2u) << "a random read stays at its record";
  EXPECT_EQ(currentRecord(fcb), 2u) << "the sequential position follows it";

  setRandom(fcb, 5);
  poke(kDta, "XYZ");
  EXPECT_EQ(callFcb(0x22), fcb::DONE);
  EXPECT_EQ(scratch.read("rand.dat"), std::string("AAABBBCCCDD\0\0\0\0XYZ", 18))
      << "a write past the end extends the file with zeros";

  setRandom(fcb, 1);
  regs.cx() = 10;
  EXPECT_EQ(callFcb(0x27), fcb::END_OF_FILE) << "whole records, then the end";
  EXPECT_EQ(regs.cx(), 5);
  EXPECT_EQ(peek(kDta, 15), std::string("BBBCCCDD\0\0\0\0XYZ", 15));
  EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), 6u);
  EXPECT_EQ(currentRecord(fcb), 6u);

  setRandom(fcb, 3);
  regs.cx() = 0;
  EXPECT_EQ(callFcb(0x28), fcb::DONE);
  EXPECT_EQ(scratch.read("rand.dat"), "AAABBBCCC") << "no records: the file is cut there";
  EXPECT_EQ(field32(fcb, fcb::FILE_SIZE), 9u);

  setRandom(fcb, 1);
  poke(kDta, "1112223");
  regs.cx() = 2;
  EXPECT_EQ(callFcb(0x28), fcb::DONE);
  EXPECT_EQ(regs.cx(), 2);
  EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), 3u);
  EXPECT_EQ(scratch.read("rand.dat"), "AAA111222");
  ASSERT_EQ(callFcb(0x10), fcb::DONE);
}

TEST_F(FcbFunctionsTest, FileSizeAndRandomRecordFields) {
  scratch.write("sized.bin", std::string(1000, 'x'));
  const uint16_t fcb = layFcb("SIZED   BIN");
  struct Case {
    uint16_t recordSize;
    uint32_t records;
  };
  for (const Case& c : {Case{128, 8}, Case{100, 10}, Case{1, 1000}, Case{1000, 1}}) {
    setRecordSize(fcb, c.recordSize);
    EXPECT_EQ(callFcb(0x23), fcb::DONE);
    EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), c.records) << "records of " << c.recordSize;
  }

  // From 64 bytes a record, the random record is three bytes: the fourth is the
  // program's.
  setRecordSize(fcb, 64);
  memory.write16(kDs, static_cast<uint16_t>(fcb + fcb::CURRENT_BLOCK), 2);
  memory.write8(kDs, static_cast<uint16_t>(fcb + fcb::CURRENT_RECORD), 5);
  setRandom(fcb, 0xAB000000);
  callFcb(0x24);
  EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), 0xAB000000u + 261);
  setRecordSize(fcb, 32);
  callFcb(0x24);
  EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), 261u);
}

TEST_F(FcbFunctionsTest, FailuresAnswerInAl) {
  ScratchFolder other;
  ASSERT_EQ(kernel.drives().map('D', other.path().string(), true), std::nullopt);
  other.write("locked.txt", "kept");
  scratch.write("present.txt", "x");
  struct Case {
    const char* what;
    uint8_t function;
    std::string name;
    uint8_t drive;
  };
  const Case cases[] = {
      {"a missing file", 0x0F, "MISSING TXT", 0},
      {"a name with wildcards", 0x0F, "PRES??? TXT", 0},
      {"a blank name", 0x0F, "           ", 0},
      {"a drive that is not there", 0x0F, "PRESENT TXT", 10},
      {"a file on a read-only drive", 0x16, "NEW     TXT", 4},
      {"a file that exists on a read-only drive", 0x16, "LOCKED  TXT", 4},
      {"the size of a missing file", 0x23, "MISSING TXT", 0},
      {"closing a file that is not there", 0x10, "MISSING TXT", 0},
  };
  for (const Case& c : cases) {
    layFcb(c.name, c.drive);
    EXPECT_EQ(callFcb(c.function), fcb::FAILED) << c.what;
  }
  EXPECT_EQ(other.read("locked.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(other / "new.txt"));
}

TEST_F(FcbFunctionsTest, ReadsAndWritesThatCannotBeDone) {
  const std::string text = "read only" + std::string(119, '.');
  scratch.write("ro.txt", text);
  ::chmod((scratch / "ro.txt").c_str(), 0444);
  const uint16_t fcb = layFcb("RO      TXT");
  ASSERT_EQ(callFcb(0x0F), fcb::DONE) << "a read-only file opens for reading";
  poke(kDta, std::string(128, 'w'));
  EXPECT_EQ(callFcb(0x15), fcb::END_OF_FILE) << "its writes fail as on a full disk";
  EXPECT_EQ(scratch.read("ro.txt"), text);
  EXPECT_EQ(currentRecord(fcb), 0u);

  kernel.setDta(kDs, 0xFFC0);
  EXPECT_EQ(callFcb(0x14), fcb::SEGMENT_WRAP) << "128 bytes do not fit before the segment's end";
  setRandom(fcb, 0);
  setRecordSize(fcb, 0x20);
  regs.cx() = 4;
  EXPECT_EQ(callFcb(0x27), fcb::SEGMENT_WRAP) << "none is read when all do not fit";
  EXPECT_EQ(regs.cx(), 0);
  EXPECT_EQ(memory.read8(kDs, 0xFFC0), 0);
  EXPECT_EQ(field32(fcb, fcb::RANDOM_RECORD), 0u);
  kernel.setDta(kDs, 0xFF80);
  regs.cx() = 4;
  EXPECT_EQ(callFcb(0x27), fcb::DONE) << "records that end at the segment's end fit";
  EXPECT_EQ(peek(0xFF80, 9), "read only");
}

TEST_F(FcbFunctionsTest, ABlockOfAWholeSegment) {
  std::string bytes(0x10000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  scratch.write("big.bin", bytes);
  constexpr uint16_t kSegment = 0x5000;
  kernel.setDta(kSegment, 0);
  const uint16_t fcb = layFcb("BIG     BIN");
  ASSERT_EQ(callFcb(0x0F), fcb::DONE);
  regs.cx() = 512;
  EXPECT_EQ(callFcb(0x27), fcb::DONE);
  EXPECT_EQ(regs.cx(), 512);
  for (uint32_t at : {0u, 0x7FFFu, 0x8000u, 0xFFFFu}) {
    EXPECT_EQ(memory.read8(kSegment, static_cast<uint16_t>(at)), static_cast<uint8_t>(bytes[at]));
  }
  memory.write8(kSegment, 0xFFFF, 0x5A);
  setRandom(fcb, 0);
  regs.cx() = 512;
  EXPECT_EQ(callFcb(0x28), fcb::DONE);
  ASSERT_EQ(callFcb(0x10), fcb::DONE);
  bytes[0xFFFF] = 0x5A;
  EXPECT_EQ(scratch.read("big.bin"), bytes);
}

TEST_F(FcbFunctionsTest, AnExtendedFcbCreatesAReadOnlyFile) {
  const uint16_t fcb = layFcb("LOCKED  DAT", 0, kFcb, true, 0x01);
  ASSERT_EQ(callFcb(0x16), fcb::DONE);
  EXPECT_EQ(field16(fcb, fcb::RECORD_SIZE), 128) << "the fields lie after the prefix";
  setRecordSize(fcb, 2);
  poke(kDta, "ok");
  EXPECT_EQ(callFcb(0x15), fcb::DONE) << "the file's maker may still write it";
  ASSERT_EQ(callFcb(0x10), fcb::DONE);
  struct stat info {};
  ASSERT_EQ(::stat((scratch / "locked.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  EXPECT_EQ(scratch.read("locked.dat"), "ok");
  EXPECT_EQ(callFcb(0x16), fcb::FAILED) << "a read-only file is not emptied";
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

TEST_F(FcbFunctionsTest, ForgottenOrTamperedFcbsNeitherLeakNorFail) {
  scratch.write("shared.txt", "0123456789");
  const int before = openDescriptors();
  constexpr int kFcbs = 40;
  for (int i = 0; i < kFcbs; ++i) {
    const uint16_t at = static_cast<uint16_t>(0x1000 + i * 0x40);
    layFcb("SHARED  TXT", 0, at);
    ASSERT_EQ(callFcb(0x0F, at), fcb::DONE);  // and never closed
  }
  EXPECT_LE(openDescriptors(), before + 16) << "the oldest are closed to make room";
  for (int i = 0; i < kFcbs; ++i) {
    const uint16_t at = static_cast<uint16_t>(0x1000 + i * 0x40);
    setRecordSize(at, 1);
    memory.write8(kDs, static_cast<uint16_t>(at + fcb::CURRENT_RECORD),
                  static_cast<uint8_t>(i % 10));
    ASSERT_EQ(callFcb(0x14, at), fcb::DONE) << "FCB " << i << " opens again by its name";
    EXPECT_EQ(memory.read8(kDs, kDta), '0' + i % 10);
  }
  // Reserved bytes the program scribbled on.
  const uint16_t fcb = layFcb("SHARED  TXT");
  ASSERT_EQ(callFcb(0x0F), fcb::DONE);
  setRecordSize(fcb, 10);
  poke(static_cast<uint16_t>(fcb + 0x18), "\x05\xFF\xFF\xFF\xFF\x01\x02\x03");
  EXPECT_EQ(callFcb(0x14), fcb::DONE);
  EXPECT_EQ(peek(kDta, 10), "0123456789");
  EXPECT_EQ(callFcb(0x10), fcb::DONE);
}

TEST_F(FcbFunctionsTest, FindFirstAndNextGiveUnopenedFcbsInTheDta) {
  scratch.write("b.txt", "bb");
  scratch.write("a.txt", "a");
  scratch.write("c.dat", "");
  scratch.write("long-name.txt", "invisible");
  std::filesystem::create_directory(scratch / "sub");
  // The names found, in order, for a search and the attributes of its extended FCB.
  const auto names = [&](const std::string& pattern, bool extended, uint8_t attributes) {
    const uint16_t at = extended ? 7 : 0;
    layFcb(pattern, 0, kFcb, extended, attributes);
    std::string found;
    for (uint8_t function = 0x11; callFcb(function) == fcb::DONE; function = 0x12) {
      found += peek(static_cast<uint16_t>(kDta + at + 1), 11) + "|";
    }
    return found;
  };
  EXPECT_EQ(names("????????TXT", false, 0), "A       TXT|B       TXT|");
  EXPECT_EQ(names("???????????", false, 0), "A       TXT|B       TXT|C       DAT|");
  EXPECT_EQ(names("???????????", true, 0x10), "A       TXT|B       TXT|C       DAT|SUB        |");
  EXPECT_EQ(names("???????????", true, 0x08), "DRIVE C    |") << "the volume label";
  EXPECT_EQ(names("*       T* ", false, 0), "A       TXT|B       TXT|") << "'*' fills its part";

  layFcb("B       TXT");
  ASSERT_EQ(callFcb(0x11), fcb::DONE);
  EXPECT_EQ(memory.read8(kDs, kDta), kDriveC);
  EXPECT_EQ(memory.read8(kDs, kDta + 1 + 0x0B), 0x20) << "archive";
  EXPECT_EQ(read32(memory, kDs, kDta + 1 + 0x1C), 2u) << "its size";
  EXPECT_NE(memory.read16(kDs, kDta + 1 + 0x18), 0) << "its date";

  layFcb("SUB        ", 0, kFcb, true, 0x10);
  ASSERT_EQ(callFcb(0x11), fcb::DONE);
  EXPECT_EQ(memory.read8(kDs, kDta), 0xFF) << "an extended FCB for an extended search";
  EXPECT_EQ(memory.read8(kDs, kDta + 6), 0x10);
  EXPECT_EQ(memory.read8(kDs, kDta + 7), kDriveC);

  kernel.drives().drive(2)->setCurrentFolder({"SUB"});
  scratch.write("sub/inner.txt", "");
  EXPECT_EQ(names("???????????", true, 0x10), ".          |..         |INNER   TXT|")
      << "a subfolder begins with its dot entries";
  EXPECT_EQ(names("NOTHERE    ", false, 0), "");
  EXPECT_EQ(names("???????????", true, 0x08), "DRIVE C    |") << "from any folder";
  layFcb("A       TXT");
  EXPECT_EQ(callFcb(0x12), fcb::FAILED) << "find next before find first";
}

TEST_F(FcbFunctionsTest, DeleteTakesEveryFileThatMatches) {
  for (const char* name : {"a.txt", "b.txt", "ro.txt", "keep.dat"}) scratch.write(name, "x");
  ::chmod((scratch / "ro.txt").c_str(), 0444);
  std::filesystem::create_directory(scratch / "dir.txt");
  layFcb("????????TXT");
  EXPECT_EQ(callFcb(0x13), fcb::DONE);
  for (const char* gone : {"a.txt", "b.txt"}) EXPECT_FALSE(std::filesystem::exists(scratch / gone));
  for (const char* kept : {"ro.txt", "keep.dat", "dir.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(scratch / kept)) << kept << ": read-only, other, folder";
  }
  EXPECT_EQ(callFcb(0x13), fcb::FAILED) << "only a read-only file is left to match";
  layFcb("MISSING DAT");
  EXPECT_EQ(callFcb(0x13), fcb::FAILED);

  ScratchFolder other;
  other.write("file.txt", "kept");
  ASSERT_EQ(kernel.drives().map('D', other.path().string(), true), std::nullopt);
  layFcb("????????TXT", 4);
  EXPECT_EQ(callFcb(0x13), fcb::FAILED) << "a read-only drive";
  EXPECT_EQ(other.read("file.txt"), "kept");
}

TEST_F(FcbFunctionsTest, RenameKeepsTheOldCharactersUnderWildcards) {
  scratch.write("one.txt", "1");
  scratch.write("two.txt", "2");
  scratch.write("note.doc", "n");
  scratch.write("fixed.dat", "f");
  ::chmod((scratch / "fixed.dat").c_str(), 0444);
  const auto rename = [&](const std::string& from, const std::string& to) {
    layFcb(from);
    poke(kFcb + fcb::NEW_NAME, to);
    return callFcb(0x17);
  };
  EXPECT_EQ(rename("????????TXT", "????????BAK"), fcb::DONE);
  EXPECT_EQ(scratch.read("one.bak"), "1");
  EXPECT_EQ(scratch.read("two.bak"), "2");
  EXPECT_EQ(rename("O??     BAK", "X???????OLD"), fcb::DONE);
  EXPECT_EQ(scratch.read("xne.old"), "1") << "'?' keeps the old name's character";

  struct Case {
    const char* what;
    std::string from;
    std::string to;
  };
  const Case refused[] = {
      {"a name that is taken", "TWO     BAK", "NOTE    DOC"},
      {"no file matches", "MISSING TXT", "OTHER   TXT"},
      {"a name with a path", "TWO     BAK", "..\\ESCAPE  "},
      {"a device's name", "TWO     BAK", "CON        "},
      {"a read-only file", "FIXED   DAT", "MOVED   DAT"},
  };
  for (const Case& c : refused) EXPECT_EQ(rename(c.from, c.to), fcb::FAILED) << c.what;
  EXPECT_EQ(scratch.read("two.bak"), "2");
  EXPECT_EQ(scratch.read("note.doc"), "n");
  EXPECT_EQ(scratch.read("fixed.dat"), "f");

  std::filesystem::create_directory(scratch / "olddir");
  EXPECT_EQ(rename("OLDDIR     ", "NEWDIR     "), fcb::FAILED) << "a folder, to a plain FCB";
  const uint16_t fcb = layFcb("OLDDIR     ", 0, kFcb, true, 0x10);
  poke(static_cast<uint16_t>(fcb + fcb::NEW_NAME), "NEWDIR     ");
  EXPECT_EQ(callFcb(0x17), fcb::DONE) << "a folder, to an extended FCB that asks for folders";
  EXPECT_TRUE(std::filesystem::is_directory(scratch / "newdir"));
}

TEST_F(FcbFunctionsTest, AnFcbNamesAFileOfItsFolderAlone) {
  std::filesystem::create_directory(scratch / "sub");
  scratch.write("top.txt", "top");
  scratch.write("sub/low.txt", "low");
  kernel.drives().drive(2)->setCurrentFolder({"SUB"});
  for (const char* name : {"..\\TOP TXT", "\\TOP    TXT", "C:TOP   TXT", "TOP     TXT"}) {
    layFcb(name);
    EXPECT_EQ(callFcb(0x0F), fcb::FAILED) << name;
  }
  layFcb("LOW     TXT");
  EXPECT_EQ(callFcb(0x0F), fcb::DONE) << "the current folder's";
  layFcb("NUL        ");
  EXPECT_EQ(callFcb(0x0F), fcb::DONE) << "a device in any folder";
  EXPECT_EQ(callFcb(0x14), fcb::END_OF_FILE);
}

TEST_F(FcbFunctionsTest, LowerCaseNamesAndRandomReadsAtTheEnd) {
  scratch.write("data.dat", "aaaabbbbcccc");
  const uint16_t fcb = layFcb("data    dat");
  ASSERT_EQ(callFcb(0x0F), fcb::DONE) << "an FCB's name is taken in capitals";
  setRecordSize(fcb, 5);
  struct Case {
    uint32_t record;
    uint8_t result;
    std::string data;
  };
  const Case cases[] = {{1, fcb::DONE, "bbbcc"},
                        {2, fcb::PARTIAL_RECORD, std::string("cc\0\0\0", 5)},
                        {3, fcb::END_OF_FILE, std::string("cc\0\0\0", 5)},
                        {0x7FFFFF, fcb::END_OF_FILE, std::string("cc\0\0\0", 5)}};
  for (const Case& c : cases) {
    setRandom(fcb, c.record);
    EXPECT_EQ(callFcb(0x21), c.result) << "record " << c.record;
    EXPECT_EQ(peek(kDta, 5), c.data) << "record " << c.record;
  }
  layFcb("MISSING TXT");
  EXPECT_EQ(callFcb(0x14), fcb::END_OF_FILE) << "an FCB never opened, of no file";
  EXPECT_EQ(callFcb(0x15), fcb::END_OF_FILE);
  EXPECT_FALSE(std::filesystem::exists(scratch / "missing.txt"));
}

TEST_F(FcbFunctionsTest, AProcessFcbFilesCloseAtItsEnd) {
  scratch.write("left.txt", "open");
  const int before = openDescriptors();
  for (uint16_t i = 0; i < 3; ++i) {
    const uint16_t at = static_cast<uint16_t>(kFcb + i * 0x40);
    layFcb("LEFT    TXT", 0, at);
    ASSERT_EQ(callFcb(0x0F, at), fcb::DONE);
  }
  EXPECT_EQ(openDescriptors(), before + 3);
  kernel.endProcess(EndCause::exit, 0);
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace rts86::host::testing
