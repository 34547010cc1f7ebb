// The drives: DOS names resolved beneath a host folder, whatever a hostile program
// names, with openat2 and with the walk that stands in for it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/drives/Drives.h"
#include "tests/host/support/ScratchFolder.h"

namespace rts86::host::testing {
namespace {

class DriveTest : public ::testing::TestWithParam<BeneathMode> {
 protected:
  DriveTest() {
    // outside/secret.txt is beside the drive's folder c/, which links to it.
    scratch.write("outside/secret.txt", "secret");
    scratch.write("c/readme.txt", "inside");
    scratch.write("c/Sub/Mixed.Txt", "mixed");
    scratch.write("c/long-host-name.text", "hidden");
    std::filesystem::create_symlink(scratch / "outside", scratch / "c/out");
    std::filesystem::create_symlink("../outside/secret.txt", scratch / "c/secret.txt");
    std::filesystem::create_symlink("/etc/passwd", scratch / "c/passwd");
    std::filesystem::create_symlink("loop", scratch / "c/loop");
    std::filesystem::create_symlink("readme.txt", scratch / "c/inlink.txt");
    EXPECT_EQ(drives.map('C', (scratch / "c").string(), false, GetParam()), std::nullopt);
  }

  // Where `dosPath` leads on the host, or the DOS error on the way.
  std::string lookUp(const std::string& dosPath) {
    auto resolved = drives.resolve(dosPath);
    if (auto* error = std::get_if<DosError>(&resolved))
      return "error " + std::to_string(int(*error));
    const DosPath& path = std::get<DosPath>(resolved);
    if (path.device) return "device";
    auto where = drives.drive(path.drive)->locate(path.components);
    if (auto* error = std::get_if<DosError>(&where)) return "error " + std::to_string(int(*error));
    const HostLocation& at = std::get<HostLocation>(where);
    if (!at.exists) return "new " + at.path;
    const int fd = drives.drive(path.drive)->openHost(at.path, O_RDONLY);
    if (fd < 0) return "unopenable " + at.path;
    char bytes[16] = {};
    const ssize_t n = ::read(fd, bytes, sizeof bytes - 1);
    ::close(fd);
    return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
  }

  ScratchFolder scratch;
  Drives drives;
};

TEST_P(DriveTest, NamesAreCaseBlindAndNewOnesLowerCase) {
  EXPECT_EQ(lookUp("README.TXT"), "inside");
  EXPECT_EQ(lookUp("c:\\ReadMe.txt"), "inside");
  EXPECT_EQ(lookUp("\\SUB\\MIXED.TXT"), "mixed");
  EXPECT_EQ(lookUp("sub/mixed.txt"), "mixed") << "'/' separates as '\\' does";
  EXPECT_EQ(lookUp("SUB\\NEW.DAT"), "new Sub/new.dat");
  EXPECT_EQ(lookUp("READMEXXXX.TXTX"), "new readmexx.txt") << "cut to 8.3 as DOS cuts";
  EXPECT_EQ(lookUp("LONG-HOS.TEX"), "new long-hos.tex") << "a host name not 8.3 is not seen";
  // A link within the folder is followed by openat2; the walk follows no link.
  EXPECT_EQ(lookUp("INLINK.TXT"),
            GetParam() == BeneathMode::automatic ? "inside" : "unopenable inlink.txt");
}

// Every way out a hostile program could try stays in the folder or fails as missing.
TEST_P(DriveTest, NoNameLeadsOutOfTheFolder) {
  const std::string escapes[] = {
      "..\\..\\outside\\secret.txt",
      "C:\\..\\outside\\secret.txt",
      "\\..\\..\\..\\etc\\passwd",
      "SUB\\..\\..\\OUTSIDE\\SECRET.TXT",
      "OUT\\SECRET.TXT",
      "SECRET.TXT",
      "PASSWD",
      "LOOP",
      "C:/../../etc/passwd",
      "//etc/passwd",
  };
  for (const std::string& name : escapes) {
    const std::string found = lookUp(name);
    EXPECT_NE(found, "secret") << name;
    EXPECT_EQ(found.find("root:"), std::string::npos) << name;
  }
  EXPECT_EQ(lookUp("..\\..\\README.TXT"), "inside") << "'..' at the root stays there";
  EXPECT_EQ(lookUp("OUT\\SECRET.TXT"), "error 3") << "a folder leading out is missing";
  EXPECT_EQ(lookUp("SECRET.TXT"), "unopenable secret.txt");
  EXPECT_EQ(lookUp("LOOP"), "unopenable loop");
}

TEST_P(DriveTest, MalformedNamesAreRefused) {
  const std::string malformed[] = {
      std::string("A\x01.TXT"),
      "A|B",
      "A\"B",
      "A.B.C",
      "...",
      "SUB\\\\README.TXT",
      "SUB\\",
      "Q:\\README.TXT",
      "1:README.TXT",
      std::string(200, 'A'),
      "A*.TXT",
      "",
  };
  for (const std::string& name : malformed) EXPECT_EQ(lookUp(name), "error 3") << name;
  // A long path of short names is refused as a whole.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "\\AB";
  EXPECT_EQ(lookUp(deep), "error 3");
}

TEST_P(DriveTest, DevicesAreInEveryFolderThatExists) {
  for (const char* name : {"NUL", "con", "AUX.TXT", "PRN.DAT", "CLOCK$", "SUB\\NUL",
                           "c:\\sub\\nul.x", "LPT1", "com1.dat", "LPT3.TXT", "COM4"}) {
    EXPECT_EQ(lookUp(name), "device") << name;
  }
  EXPECT_EQ(lookUp("NULL"), "new null");
  EXPECT_EQ(lookUp("LPT4"), "new lpt4") << "no fourth printer port";
}

TEST_P(DriveTest, ListingShowsOnlyWhatCanBeOpened) {
  const auto entries = drives.drive(DRIVE_C)->list("");
  ASSERT_TRUE(entries);
  std::string names;
  for (const DirectoryEntry& e : *entries) names += e.dosName + " ";
  // In the host's order of names; links leading out, and for the walk every link, unseen.
  EXPECT_EQ(names, GetParam() == BeneathMode::automatic ? "SUB INLINK.TXT README.TXT "
                                                        : "SUB README.TXT ");
}

TEST_P(DriveTest, TheDosPathOfAHostFileOnADrive) {
  EXPECT_EQ(drives.dosPathOfHostFile((scratch / "c/Sub/Mixed.Txt").string()), "C:\\SUB\\MIXED.TXT");
  EXPECT_EQ(drives.dosPathOfHostFile((scratch / "outside/secret.txt").string()), std::nullopt);
  EXPECT_EQ(drives.dosPathOfHostFile((scratch / "c/long-host-name.text").string()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modes, DriveTest,
                         ::testing::Values(BeneathMode::automatic, BeneathMode::walkOnly),
                         [](const ::testing::TestParamInfo<BeneathMode>& mode) {
                           return mode.param == BeneathMode::automatic ? "Openat2" : "Walk";
                         });

}  // namespace
}  // namespace rts86::host::testing
