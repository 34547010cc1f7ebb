// A program that works on its files through FCBs alone, in the manner of DOS 1, run by
// the rts86 command on a drive in a scratch folder: the name it is given on its command
// line, through the FCB that DOS fills at 5Ch, created, written, read back, renamed,
// found, and deleted with wildcards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/Rts86Process.h"
#include "tests/host/support/ScratchFolder.h"

namespace rts86::e2e {
namespace {

using host::testing::ScratchFolder;

const std::string kProgram = std::string(E2E_PROGRAMS) + "/fcbfiles.com";

TEST(FcbProgramTest, FilesAreMadeReadRenamedAndDeletedThroughFcbs) {
  ScratchFolder folder;
  folder.write("old.tmp", "a temporary file of before");
  folder.write("keep.txt", "kept");
  const ProcessResult result =
      runProcess(RTS86_COMMAND, {"--drive", "C=" + folder.path().string(), kProgram, "notes.txt"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output,
            "written\r\nand the second.!\r\nthe first record\r\nfound NOTES   BAK\r\ndeleted\r\n");
  EXPECT_EQ(folder.read("notes.bak"), "the first recordand the second.!");
  for (const char* gone : {"notes.txt", "scratch.tmp", "old.tmp"}) {
    EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
  }
  EXPECT_EQ(folder.read("keep.txt"), "kept");
}

TEST(FcbProgramTest, ACreateOnAReadOnlyDriveFailsInAl) {
  ScratchFolder folder;
  const ProcessResult result = runProcess(
      RTS86_COMMAND, {"--drive", "C=" + folder.path().string() + ":ro", kProgram, "notes.txt"});
  EXPECT_EQ(result.status, 1) << "the create's check ends it" << result.errors;
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace rts86::e2e
