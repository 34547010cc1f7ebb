// The rts86 command as a process: what it writes, and its exit statuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Result {
  int status = -1;  // -1: it did not exit by itself
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

std::string program(const std::string& name) {
  return std::string(RTS86_HOST_TEST_PROGRAMS) + "/" + name;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch directory for the test's files, removed with the object.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    char pattern[] = "/tmp/rts86-command-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~ScratchDirectory() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::string path_;
};

// Whether the file comes to hold `text` within about five seconds.
bool fileComesToHold(const std::string& path, const std::string& text) {
  for (int i = 0; i < 5000; ++i) {
    if (slurp(path).find(text) != std::string::npos) return true;
    ::usleep(1000);
  }
  return false;
}

// Runs rts86 with `args`, stdin from /dev/null, stdout and stderr into files (stdout
// into `stdoutPath`, not read back, if one is given). With a signal, sends it once stdout holds
// `running`.
Result runCommand(const std::vector<std::string>& args, int signal = 0,
                  const std::string& running = "", const std::string& stdoutPath = "") {
  const ScratchDirectory scratch;
  const std::string outPath = stdoutPath.empty() ? scratch.path() + "/out" : stdoutPath;
  const std::string errPath = scratch.path() + "/err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(RTS86_COMMAND)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(RTS86_COMMAND, argv.data());
    ::_exit(250);
  }
  if (signal != 0) {
    EXPECT_TRUE(fileComesToHold(outPath, running)) << running;
    ::kill(child, signal);
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  Result result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  if (stdoutPath.empty()) result.out = slurp(outPath);
  result.err = slurp(errPath);
  return result;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  const std::string text = slurp(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Command, ProgramsRunInTurnAndTheLastOnesStatusIsTheCommands) {
  const Result r =
      runCommand({"--drive", "C=" RTS86_HOST_TEST_PROGRAMS, program("exitcode.com"), "--then",
                  program("tail.com"), "b", "c", "--then", program("retcode.com")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[ b c]C:\\TAIL.COM0000");
  EXPECT_EQ(r.err, "");

  const Result passes = runCommand({program("tail.com"), "--then", program("exitcode.com")});
  EXPECT_EQ(passes.status, 42);
}

// Arguments are UTF-8 on the host and code page 437 in the program's tail, where a
// character is one byte; a character DOS cannot hold is a usage error.
TEST(Command, ArgumentsReachTheProgramAsCodePage437) {
  const Result r = runCommand(
      {"--drive", "C=" RTS86_HOST_TEST_PROGRAMS, program("tail.com"), "M\u00fcller", "\u00bd"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[ M\x81ller \xab]C:\\TAIL.COM");

  std::string full;  // 250 bytes of UTF-8, a tail of 126 bytes
  for (int i = 0; i < 125; ++i) full += "\u00e9";
  EXPECT_EQ(runCommand({program("tail.com"), full}).status, 0);

  // A carriage return ends the tail for DOS: one inside it would cut it short.
  const Result cr = runCommand({program("tail.com"), "a\rb"});
  EXPECT_EQ(cr.status, 125);
  EXPECT_EQ(cr.out, "");
  EXPECT_EQ(cr.err, "rts86: " + program("tail.com") +
                        ": argument 'a\rb' holds a carriage return, which ends the command tail\n");

  const Result missing = runCommand({program("tail.com"), "a\u4e2d"});
  EXPECT_EQ(missing.status, 125);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "rts86: " + program("tail.com") +
                             ": argument 'a\u4e2d': code page 437 has no \u4e2d\n");
}

TEST(Command, KeysAreTypedForTheProgram) {
  const Result r = runCommand({"--keys", "ab{Enter}q", program("readkeys.com")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ab\rq");
}

TEST(Command, EndsOfProgramsAndFailuresOfTheHost) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string errStart;  // stderr begins with this
  };
  const Case cases[] = {
      {{program("divide.com"), "--then", program("exitcode.com")}, 42, "Divide overflow\r\n", ""},
      {{program("divide.com")}, 136, "Divide overflow\r\n", ""},
      {{"--keys", "x{Ctrl-C}", program("readkeys.com")}, 130, "x^C\r\n", ""},
      {{program("readkeys.com")},
       131,
       "",
       "rts86: " + program("readkeys.com") +
           ": waited for a key, and the console's input is used up\n"},
      {{"--max-instructions", "5000", program("spin.com"), "--then", program("exitcode.com")},
       129,
       "",
       "rts86: " + program("spin.com") + ": instruction limit reached at "},
      // The limit counts the programs' instructions, not the installation's: exitcode.com
      // is two (MOV, INT 21h).
      {{"--max-instructions", "2", program("exitcode.com")}, 42, "", ""},
      // Each repetition of a string instruction, and each prefix, is one instruction: the
      // limit bounds a run of long ones.
      {{"--max-instructions", "2000000", program("repcopy.com")},
       129,
       "hello\r\n",
       "rts86: " + program("repcopy.com") + ": instruction limit reached at "},
      {{"--max-instructions", "2000000", program("prefixes.com")},
       129,
       "hello\r\n",
       "rts86: " + program("prefixes.com") + ": instruction limit reached at "},
      {{"--max-instructions", "1", program("exitcode.com")},
       129,
       "",
       "rts86: " + program("exitcode.com") + ": instruction limit reached at 031C:0103  CD 21"},
      {{"--max-instructions", "18446744073709551615", program("exitcode.com")}, 42, "", ""},
      {{program("badop.com")},
       128,
       "",
       "rts86: " + program("badop.com") + ": emulation fault: undefined opcode at "},
      {{program("halt.com")},
       128,
       "",
       "rts86: " + program("halt.com") + ": emulation fault: HLT with no interrupt to end it at "},
      {{program("unknownfn.com")}, 0, "", "rts86: DOS function 5Fh is not provided\n"},
      {{"/nonexistent/x.com"}, 127, "", "rts86: /nonexistent/x.com: No such file or directory\n"},
      {{program("exitcode.com"), "--then", "/nonexistent/x.com"},
       127,
       "",
       "rts86: /nonexistent/x.com: No such file or directory\n"},
      {{RTS86_HOST_TEST_PROGRAMS},
       126,
       "",
       std::string("rts86: ") + RTS86_HOST_TEST_PROGRAMS + ": Is a directory\n"},
      // Neither waits for ever nor reads for ever.
      {{"/dev/zero"}, 126, "", "rts86: /dev/zero: not a regular file\n"},
      // A tail DOS cannot hold is a usage error, found before any program runs.
      {{program("tail.com"), "--then", program("tail.com"), std::string(126, 'x')},
       125,
       "",
       "rts86: " + program("tail.com") + ": command tail too long (127 characters, at most 126)\n"},
      {{}, 125, "", "rts86: no program given (rts86 --help tells more)\n"},
      {{"--keys", "{Nonsense}", program("exitcode.com")}, 125, "", "rts86: --keys, character 1: "},
      {{"--max-instructions", "-3", program("exitcode.com")},
       125,
       "",
       "rts86: --max-instructions needs a positive whole number, not '-3' (rts86 --help tells "
       "more)\n"},
  };
  for (const Case& c : cases) {
    const Result r = runCommand(c.args);
    const std::string what = c.args.empty() ? "(no arguments)" : c.args.front();
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << what;
    if (c.errStart.empty()) {
      EXPECT_EQ(r.err, "") << what;
    } else if (c.status >= 125) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": one line\n" << r.err;
    }
  }
}

// Without a terminal to read, a run that never ends is stopped by Ctrl-\ at the
// terminal, which comes as SIGQUIT: as a stop from the terminal (130), not as the
// signal's core dump and its 131, which is rts86's own status. SIGTERM, SIGINT and SIGHUP
// end it by the signal, as they would any command.
TEST(Command, ARunWithoutATerminalEndsBySignals) {
  const Result quit = runCommand({program("announcespin.com")}, SIGQUIT, "spinning");
  EXPECT_EQ(quit.status, 130);
  EXPECT_EQ(quit.err, "rts86: " + program("announcespin.com") + ": stopped from the terminal\n");
  // Also in the midst of long instructions: repeated moves, endless prefixes. The output
  // written before the signal is out when rts86 ends by it.
  const std::pair<const char*, const char*> programs[] = {{"announcespin.com", "spinning"},
                                                          {"repcopy.com", "hello\r\n"},
                                                          {"prefixes.com", "hello\r\n"}};
  for (const auto& [name, text] : programs) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      const Result r = runCommand({program(name)}, signal, text);
      EXPECT_EQ(r.signal, signal) << name << " " << sigabbrev_np(signal);
      EXPECT_EQ(r.out, text) << name;
    }
  }
}

// Output that cannot be written (a full disk; a closed pipe where SIGPIPE is ignored)
// ends the run, rather than the program running on with its output lost.
TEST(Command, OutputThatCannotBeWrittenEndsTheRun) {
  const Result r =
      runCommand({"--max-instructions", "50000000", program("flood.com")}, 0, "", "/dev/full");
  EXPECT_EQ(r.status, 125);
  EXPECT_EQ(r.err, "rts86: " + program("flood.com") +
                       ": cannot write the output (No space left on device)\n");

  const Result ended = runCommand({program("tail.com")}, 0, "", "/dev/full");
  EXPECT_EQ(ended.status, 125);
  EXPECT_EQ(ended.err, "rts86: " + program("tail.com") +
                           ": cannot write the output (No space left on device)\n");
}

TEST(Command, MalformedProgramFilesAreRejected) {
  const ScratchDirectory scratch;
  std::vector<uint8_t> good = fileBytes(program("relocs.exe"));
  auto patched = [&good](size_t at, uint16_t word) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = static_cast<uint8_t>(word);
    bytes[at + 1] = static_cast<uint8_t>(word >> 8);
    return bytes;
  };
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"nosig.exe", fileBytes(program("exitcode.com")), "bad signature (no MZ header)"},
      {"empty.com", {}, "empty file (no program in it)"},
      // Read no further than the memory holds: a huge file, or an endless one, would take
      // all of the host's.
      {"huge.exe", std::vector<uint8_t>((1u << 20) + 1, 'M'),
       "too large (more than 1048576 bytes, all of the memory)"},
      {"short.exe", {'M', 'Z', 1, 0}, "header outside the file (4 bytes, the MZ header needs 28)"},
      {"header.exe", patched(0x08, 0x40),
       "header outside the file (header of 1024 bytes, image ending at 144, file of 144)"},
      {"image.exe", patched(0x04, 2),
       "image outside the file (it ends at byte 656, the file has 144)"},
      {"table.exe", patched(0x06, 60), "relocation table outside the file (60 entries at byte 28)"},
      {"reloc.exe", patched(0x1C, 0x005F),
       "relocation 0 outside the image (0000:005F, the image has 96 bytes)"},
      {"greedy.exe", patched(0x0A, 0xFFFF), "not enough memory (it needs 65557 paragraphs, "},
  };
  for (const Case& c : cases) {
    const std::string path = scratch.write(c.name, c.bytes);
    const Result r = runCommand({path});
    EXPECT_EQ(r.status, 126) << c.name;
    EXPECT_EQ(r.err.substr(0, ("rts86: " + path + ": " + c.reason).size()),
              "rts86: " + path + ": " + c.reason)
        << c.name;
  }
}

// A program that destroys the memory chain (a control block's signature or size) gets
// error 7 from the memory functions; the next cannot be loaded, and the message says where the
// chain breaks: at the control block the first one wrote over, whose segment it shows.
TEST(Command, ADestroyedMemoryChainIsReportedWhereItBreaks) {
  for (const char* how : {"s", "z"}) {
    const Result r =
        runCommand({program("trashchain.com"), how, "--then", program("exitcode.com")});
    EXPECT_EQ(r.status, 128) << how;
    ASSERT_EQ(r.out.size(), 7u) << how;
    EXPECT_EQ(r.out.substr(4), "777") << how;  // 48h, 4Ah, 49h
    EXPECT_EQ(r.err, "rts86: " + program("exitcode.com") +
                         ": the memory chain is destroyed (the control block at " +
                         r.out.substr(0, 4) + "h is bad), so no program can be loaded\n")
        << how;
  }
}

// A program file that is not a regular file is refused at once: a FIFO with no writer
// would hold open() for ever.
TEST(Command, AFifoIsNoProgramFile) {
  const ScratchDirectory scratch;
  const std::string fifo = scratch.path() + "/prog.com";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Result r = runCommand({fifo});
  EXPECT_EQ(r.status, 126);
  EXPECT_EQ(r.err, "rts86: " + fifo + ": not a regular file\n");
}

// The module's own blocks (its image's and its environment's) are no program's to free
// or shrink: error 9 for each, and the next program finds the module working.
TEST(Command, TheModulesMemoryCannotBeFreed) {
  const Result r = runCommand({"--keys", " ", program("freeresident.com"), "--then", "demo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 4), "9999");
  EXPECT_NE(r.out.find("Debug:"), std::string::npos);
}

TEST(Command, HelpAndVersion) {
  const Result help = runCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: rts86 [options] PROGRAM [ARGS...]", 0), 0u);
  for (const char* status : {"125", "126", "127", "128", "129", "130", "131", "136"}) {
    EXPECT_NE(help.out.find(std::string("  ") + status + "  "), std::string::npos) << status;
  }
  EXPECT_EQ(help.err, "");
  const Result version = runCommand({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("rts86 ", 0), 0u);

  // Text that cannot be written is a failure, with a message.
  const Result full = runCommand({"--help"}, 0, "", "/dev/full");
  EXPECT_EQ(full.status, 125);
  EXPECT_EQ(full.err, "rts86: cannot write the help text (No space left on device)\n");
  const std::string closed = std::string(RTS86_COMMAND) + " --version >&- 2>/dev/null";
  const int status = std::system(closed.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 125);
}

TEST(Command, TheDemoIsBuiltIn) {
  const Result r = runCommand({"--keys", " ", "demo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Debug:"), std::string::npos);
}

}  // namespace
