// The rts86 command in scripts and beside the source: --run starts the programs
// running, a run-time error whose stop finds no key ends with a status of its own and a
// line on stderr, --source shows each location's source line, and a location whose
// record cannot be one is reported once.

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

constexpr int RUNTIME_ERROR_STATUS = 132;

ProcessResult rts86(const std::vector<std::string>& arguments) {
  return runProcess(RTS86_COMMAND, arguments);
}

// A folder for the test's files, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/rts86-script-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::string path_;
};

TEST(ScriptUse, RunModeShowsNothingOfTheDebugger) {
  const ProcessResult result = rts86({"--run", "demo"});
  EXPECT_EQ(visible(result.output), visible("5! = 120\r\narea x 1000 = 35784\r\n"
                                            "Hello, world        \r\nfib sum = 376\r\n"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
}

// --run is the blank pressed at the first statement, to the statement: a key pressed
// while the program runs stops it where it stops after the blank.
TEST(ScriptUse, RunModeIsTheBlankAtTheFirstStatement) {
  const ProcessResult typed = rts86({"--keys", "{Space}{Run x}tz", "demo"});
  const ProcessResult run = rts86({"--run", "--keys", "{Run x}tz", "demo"});
  const std::string firstStop = "DEMO     +   45\r\nDebug: \r\n";
  ASSERT_EQ(typed.output.substr(0, firstStop.size()), firstStop);
  EXPECT_EQ(visible(run.output), visible(typed.output.substr(firstStop.size())));
  EXPECT_EQ(run.status, 4);
}

TEST(ScriptUse, EveryProgramOfAChainStartsRunning) {
  const ProcessResult result = rts86({"--run", "demo", "--then", programPath("plain-exit.com")});
  EXPECT_EQ(result.output.find("Debug:"), std::string::npos) << visible(result.output);
  EXPECT_EQ(result.status, 3);
}

TEST(ScriptUse, AnUnansweredRunTimeErrorNamesItselfOnStderr) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {{"--run", "error-demo"},
       RUNTIME_ERROR_STATUS,
       "rts86: error-demo: run-time error \"Arrayindex\" in FILL at line 10, and no key to "
       "answer its stop\n"},
      // The location is the stop's, whatever the keys walked to before they ran out.
      {{"--run", "--keys", "tv", programPath("fault-stack.exe")},
       RUNTIME_ERROR_STATUS,
       "rts86: " + programPath("fault-stack.exe") +
           ": run-time error \"Stackoverflow\" in DEEP at line 4, and no key to answer its "
           "stop\n"},
      // A key to answer it: the quit, as always.
      {{"--run", "--keys", "z", "error-demo"}, 4, ""},
      // Keys that run out at a stop that is no error's: the input is used up.
      {{"--keys", "s", "demo"},
       131,
       "rts86: demo: waited for a key, and the console's input is used up\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = rts86(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.errors;
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(ScriptUse, AnErrorStopThatEndsTheRunStopsTheChain) {
  const ProcessResult result = rts86({"--run", "error-demo", "--then", "demo"});
  EXPECT_EQ(result.status, RUNTIME_ERROR_STATUS);
  EXPECT_EQ(result.output.find("5! = 120"), std::string::npos);
}

TEST(ScriptUse, SourceLinesFollowTheLocationLines) {
  ScratchFolder folder;
  std::string text;
  for (int line = 1; line <= 46; ++line) text += "line " + std::to_string(line) + "\r\n";
  // Line 14 in UTF-8, as the code page 437 bytes it is; a character it lacks as '?'.
  const std::string lines = text.replace(text.find("line 14"), 7, "n \xE2\x89\xA4 1 \xE2\x82\xAC");
  const std::string source = folder.write("demo.src", lines);
  // DEMO 45 and 46, FACT 14, the walk back to DEMO 46, then DEMO 47, beyond the file.
  const ProcessResult result = rts86({"--source", source, "--keys", "sstcz", "demo"});
  EXPECT_EQ(visible(result.output), visible("DEMO     +   45\r\nline 45\r\nDebug:s\r\n"
                                            "DEMO     +   46\r\nline 46\r\nDebug:s\r\n"
                                            "FACT     +   14\r\nn \xF3 1 ?\r\nDebug:t\r\n"
                                            "DEMO     +   46\r\nline 46\r\nDebug:c\r\n"
                                            "DEMO     +   47\r\nDebug:z"));
  EXPECT_EQ(result.status, 4);
}

TEST(ScriptUse, ASourceThatCannotBeReadIsAUsageError) {
  const ProcessResult result = rts86({"--source", "/nonexistent/demo.src", "demo"});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.errors,
            "rts86: cannot read the source /nonexistent/demo.src: No such file "
            "or directory\n");
  EXPECT_EQ(result.output, "");
}

// Two stops with BX = 0: the debugger shows the bytes it finds as the name, as it
// always did; stderr says once that they are no record.
TEST(ScriptUse, ALocationWithoutARecordIsReportedOnce) {
  const std::vector<std::string> run{"--keys", "sssz", programPath("bad-anchor.com")};
  std::vector<std::string> withSource{"--source", "/dev/null"};
  withSource.insert(withSource.end(), run.begin(), run.end());
  const ProcessResult plain = rts86(run);
  const ProcessResult result = rts86(withSource);
  EXPECT_EQ(visible(result.output), visible(plain.output));
  EXPECT_NE(
      result.output.find(std::string(8, '\0') + " +    0\r\nDebug:s\r\n" + std::string(8, '\0')),
      std::string::npos);
  EXPECT_EQ(result.status, 4);
  const std::string prefix = "rts86: " + programPath("bad-anchor.com") + ": the location ";
  EXPECT_EQ(result.errors.substr(0, prefix.size()), prefix);
  EXPECT_NE(result.errors.find(" has no procedure record at BX=0000h: its name has characters "
                               "no compiler emits"),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
  EXPECT_EQ(plain.errors, result.errors);
}

}  // namespace
}  // namespace rts86::e2e

namespace rts86::e2e {
namespace {

// The examples' source-line files are the numbered lines at the top of their programs:
// ";  N  text" is line N of the file.
TEST(ScriptUse, ExampleSourceFilesHoldTheProgramsNumberedLines) {
  for (const std::string name : {"demo", "error-demo", "stats"}) {
    std::ifstream program(std::string(EXAMPLES_SOURCE) + "/" + name + ".asm");
    std::vector<std::string> numbered;
    for (std::string line; std::getline(program, line);) {
      const size_t digits = line.find_first_not_of(' ', 1);
      if (line.empty() || line[0] != ';' || digits == std::string::npos) continue;
      const size_t end = std::min(line.find_first_not_of("0123456789", digits), line.size());
      if (end == digits) continue;
      const size_t number = std::stoul(line.substr(digits, end - digits));
      if (number != numbered.size() + 1) break;
      numbered.push_back(end + 2 <= line.size() ? line.substr(end + 2) : "");
    }
    ASSERT_GT(numbered.size(), 10u) << name;
    std::ifstream source(std::string(EXAMPLES_SOURCE) + "/" + name + ".src");
    std::vector<std::string> lines;
    for (std::string line; std::getline(source, line);) lines.push_back(line);
    EXPECT_EQ(lines, numbered) << name;
  }
}

}  // namespace
}  // namespace rts86::e2e
