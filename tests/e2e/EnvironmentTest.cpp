// The environment as a program sees it, through the rts86 command: DOS's COMSPEC and
// PATH, the --env variables, the program's own DOS name at the end (where it lies on
// its drive), its arguments. The
// program is a C program compiled by another compiler when the build has one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Rts86Process.h"

namespace rts86::e2e {
namespace {

const std::string kProgram = std::string(E2E_PROGRAMS) + "/envshow.com";

TEST(EnvironmentTest, AProgramSeesDosVariablesTheOptionsAndItsName) {
  struct Case {
    std::vector<std::string> options;
    std::string output;
  };
  const Case cases[] = {
      {{}, "COMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\\r\nprogram: C:\\ENVSHOW.COM\r\nargs: one two\r\n"},
      {{"--env", "greeting=hi there", "--env=PATH=C:\\BIN;C:\\"},
       "COMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\BIN;C:\\\r\nGREETING=hi there\r\n"
       "program: C:\\ENVSHOW.COM\r\nargs: one two\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--drive", "C=" + std::string(E2E_PROGRAMS)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    for (const char* a : {kProgram.c_str(), "one", "two"}) arguments.emplace_back(a);
    const ProcessResult result = runProcess(RTS86_COMMAND, arguments);
    EXPECT_EQ(result.output, c.output) << result.errors;
    EXPECT_EQ(result.status, 3) << result.errors;
  }
}

// A program in a folder of its drive is named by its DOS path there.
TEST(EnvironmentTest, TheProgramIsNamedByItsPathOnItsDrive) {
  const std::string programs = E2E_PROGRAMS;
  const std::string parent = programs.substr(0, programs.find_last_of('/'));
  const ProcessResult result = runProcess(RTS86_COMMAND, {"--drive", "C=" + parent, kProgram});
  EXPECT_NE(result.output.find("program: C:\\PROGRAMS\\ENVSHOW.COM\r\n"), std::string::npos)
      << result.output;
}

TEST(EnvironmentTest, AMalformedAssignmentIsAUsageError) {
  const ProcessResult result = runProcess(RTS86_COMMAND, {"--env", "NOVALUE", kProgram});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "rts86: --env 'NOVALUE': needs NAME=VALUE\n");
}

}  // namespace
}  // namespace rts86::e2e
