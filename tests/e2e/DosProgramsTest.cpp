// C programs compiled for DOS by another compiler (bcc -Md), run through the rts86
// command in a scratch folder as a user runs them: files on drive C:, standard input
// from a file or pipe, standard output and error apart.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/support/ScratchFolder.h"

namespace rts86::e2e {
namespace {

using host::testing::ScratchFolder;

struct DosRun {
  std::string out;
  std::string err;
  int status = -1;
};

std::string program(const std::string& name) {
  return std::string(C_PROGRAMS) + "/" + name;
}

// Runs rts86 with `args` in `folder`, standard input from the file `input`.
DosRun runIn(const ScratchFolder& folder, const std::vector<std::string>& args,
             const std::string& input = "") {
  folder.write(".stdin", input);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(120);
    const int in = ::open(".stdin", O_RDONLY);
    const int out = ::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(RTS86_COMMAND)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(RTS86_COMMAND, argv.data());
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  DosRun run{folder.read(".stdout"), folder.read(".stderr"),
             WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  std::filesystem::remove(folder / ".stdin");
  std::filesystem::remove(folder / ".stdout");
  std::filesystem::remove(folder / ".stderr");
  return run;
}

TEST(DosPrograms, AFilterReadsItsRedirectedInputToTheEnd) {
  ScratchFolder folder;
  const DosRun run = runIn(folder, {program("wc.com")}, "hello world\nsecond line here\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2 5 29\r\n") << "every byte read, and the buffered output kept";
  EXPECT_EQ(run.err.rfind("counted\r\n", 0), 0u) << "handle 2 is stderr";
  const DosRun empty = runIn(folder, {program("wc.com")}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "0 0 0\r\n");
}

// A program that polls 0Bh before each read sees the redirected input's bytes waiting,
// as DOS shows a file's, and no byte once it is used up.
TEST(DosPrograms, APollingProgramSeesItsRedirectedInputWaiting) {
  ScratchFolder folder;
  const struct {
    std::string input;
    std::string out;
  } cases[] = {{"abc\r\nxy", "ABC\r\r\nXY[7]\r\n"}, {"", "[0]\r\n"}};
  for (const auto& c : cases) {
    const DosRun run = runIn(folder, {program("drain.com")}, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.input;
  }
}

TEST(DosPrograms, AProgramWorksOnFilesOfItsFolder) {
  ScratchFolder folder;
  const DosRun run = runIn(folder, {program("files.com")});
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.out,
            "created 5\r\nwrote 10\r\nat 4 read 6 '456789'\r\nat 7 read '78'\r\n"
            "line one\r\nline two\r\nmissing -1\r\nremoved 0\r\nremoved again -1\r\n"
            "isatty 0 0\r\n");
  EXPECT_NE(run.err.find("to stderr\r\n"), std::string::npos);
  EXPECT_EQ(folder.read("lines.txt"), "one\ntwo\n") << "what it wrote and closed is there";
  EXPECT_FALSE(std::filesystem::exists(folder / "data.txt"));
}

TEST(DosPrograms, FilesOfAnotherDriveAndAReadOnlyOne) {
  ScratchFolder folder;
  ScratchFolder other;
  const DosRun run = runIn(folder, {"--drive", "C=" + other.path().string(), program("files.com")});
  EXPECT_EQ(run.status, 7);
  EXPECT_TRUE(std::filesystem::exists(other / "lines.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "lines.txt"));
  const DosRun readOnly =
      runIn(folder, {"--drive", "C=" + other.path().string() + ":ro", program("files.com")});
  EXPECT_EQ(readOnly.out.rfind("created -1\r\n", 0), 0u) << readOnly.out;
  const DosRun missing =
      runIn(folder, {"--drive", "D=" + (other / "nowhere").string(), program("wc.com")});
  EXPECT_EQ(missing.status, 125);
  EXPECT_NE(missing.err.find("--drive D="), std::string::npos) << missing.err;
}

TEST(DosPrograms, TooManyOpenFiles) {
  ScratchFolder folder;
  const DosRun run = runIn(folder, {program("toomany.com")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "first 5\r\nopened 15\r\n") << "twenty handles, five of them standard";
}

TEST(DosPrograms, FoldersFindRenameAttributesDatesAndIoctl) {
  ScratchFolder folder;
  const DosRun run = runIn(folder, {program("dirs.com")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "mkdir 1\r\nmkdir again -5\r\nset date 1\r\nioctl file 0002\r\n"
            "*.*: B.DAT SUB/ (18)\r\nSUB\\*.*: ./ ../ A.TXT (18)\r\n*.TXT: (18)\r\n"
            "rename 1\r\nSUB\\?.*: A.TXT C.DAT (18)\r\nsize 3 date 2a43\r\n"
            "read-only 1\r\nattributes 21\r\ndelete read-only -5\r\n"
            "chdir 1\r\ncwd 'SUB'\r\nrmdir current -16\r\nrmdir full -5\r\nrmdir empty 1\r\n"
            "ioctl 0 0042 1 0002 2 0042 3 80c0 4 a0c0\r\n"
            "ioctl nul 8084\r\nioctl 02 -1\r\nnul took 4\r\nto con\r\n")
      << "stdin, stdout (written) and stderr are files here; CON is the console";
  EXPECT_FALSE(std::filesystem::exists(folder / "sub"));
  EXPECT_FALSE(std::filesystem::exists(folder / "b.dat"));
}

// A hostile program: every name that could lead out of C:'s folder fails or stays in it.
TEST(DosPrograms, NoNameLeadsOutOfTheDrive) {
  ScratchFolder scratch;
  scratch.write("outside/secret.txt", "secret");
  scratch.write("c/.keep", "");
  const std::filesystem::path c = scratch / "c";
  std::filesystem::create_symlink("../outside", c / "out");
  std::filesystem::create_symlink("../outside/secret.txt", c / "secret.txt");
  std::filesystem::create_symlink("/etc/passwd", c / "passwd");
  std::filesystem::create_symlink("loop", c / "loop");
  const DosRun run = runIn(scratch, {"--drive", "C=" + c.string(), program("escape.com")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "open ..\\..\\outside\\secret.txt: -3\r\n"
            "open C:\\..\\outside\\secret.txt: -3\r\n"
            "open \\..\\..\\..\\etc\\passwd: -3\r\n"
            "open OUT\\SECRET.TXT: -3\r\n"
            "open SECRET.TXT: -2\r\nopen PASSWD: -2\r\nopen LOOP: -2\r\n"
            "open C:/../outside/secret.txt: -3\r\nopen /etc/passwd: -3\r\n"
            "open A\x01"
            "B.TXT: -3\r\nopen A|B: -3\r\n"
            "create outside 5\r\ncreate through link -3\r\ncreate over link -5\r\n"
            "mkdir through link -3\r\nchdir through link -3\r\ndelete through link -3\r\n"
            "attributes through link -3\r\nfind through link -3\r\n"
            "rename through link -3\r\nlong name -3\r\n");
  EXPECT_TRUE(std::filesystem::exists(c / "escaped.txt")) << "'..' at the root stays there";
  EXPECT_EQ(scratch.read("outside/secret.txt"), "secret");
  size_t outside = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(scratch.path() / "outside")) {
    (void)entry;
    ++outside;
  }
  EXPECT_EQ(outside, 1u) << "nothing made outside the drive";
  EXPECT_FALSE(std::filesystem::exists(scratch / "escaped.txt"));
}

// A program waiting for input from a pipe that stays open is stopped by Ctrl-\ at the
// terminal (SIGQUIT), as any run with stdin not a terminal is.
TEST(DosPrograms, AProgramWaitingForItsInputIsStoppedFromTheTerminal) {
  int input[2];
  int output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], 0);
    ::dup2(output[1], 1);
    ::close(input[1]);
    ::close(output[0]);
    const std::string name = program("waitin.com");
    ::execl(RTS86_COMMAND, RTS86_COMMAND, name.c_str(), static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(input[0]);
  ::close(output[1]);
  char ready[8] = {};
  ASSERT_EQ(::read(output[0], ready, 7), 7) << "the program says it is ready, then waits";
  EXPECT_EQ(std::string(ready), "ready\r\n");
  ::kill(child, SIGQUIT);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  ::close(input[1]);
  ::close(output[0]);
}

}  // namespace
}  // namespace rts86::e2e
