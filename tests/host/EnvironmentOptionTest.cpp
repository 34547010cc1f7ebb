// The --env options: how they add to and replace DOS's variables, and the assignments
// refused before anything runs.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/EnvironmentOption.h"

namespace rts86::cli {
namespace {

const std::vector<std::string> kDos{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};

TEST(EnvironmentOption, RepeatedOptionsAreKeptInOrder) {
  const std::vector<std::string_view> args{"--env", "A=1", "--env=B=2=3", "x.com"};
  const ParsedCommandLine parsed = parseCommandLine(args);
  ASSERT_FALSE(parsed.error) << *parsed.error;
  EXPECT_EQ(parsed.line.env, (std::vector<std::string>{"A=1", "B=2=3"}));
}

TEST(EnvironmentOption, VariablesAreAddedOrReplacedByName) {
  struct Case {
    std::vector<std::string> assignments;
    std::vector<std::string> variables;
  };
  const Case cases[] = {
      {{}, kDos},
      {{"greeting=hello world"}, {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "GREETING=hello world"}},
      // PATH replaced where it was, whatever the case of its name.
      {{"path=C:\\BIN;C:\\", "TEMP=C:\\"},
       {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\BIN;C:\\", "TEMP=C:\\"}},
      {{"X=1", "X=2"}, {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "X=2"}},
      // An empty value is a variable still; a value keeps its '=' and its case.
      {{"EMPTY=", "EQ=a=B"}, {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "EMPTY=", "EQ=a=B"}},
      // UTF-8 as code page 437: é is 82h, in the name its capital É, 90h.
      {{"caf\xC3\xA9=\xC3\xA9t\xC3\xA9"},
       {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "CAF\x90=\x82t\x82"}},
  };
  for (const Case& c : cases) {
    const DosVariables result = dosVariables(kDos, c.assignments);
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.variables, c.variables);
  }
}

TEST(EnvironmentOption, MalformedAssignmentsAreUsageErrors) {
  struct Case {
    std::string assignment;
    std::string error;
  };
  const Case cases[] = {
      {"NOVALUE", "--env 'NOVALUE': needs NAME=VALUE"},
      {"=x", "--env '=x': the name is empty"},
      {"MY VAR=1", "--env 'MY VAR=1': the name has a blank in it"},
      {"A=line\rbreak", "--env 'A=line\rbreak': a control character is not allowed"},
      {"A=tab\there", "--env 'A=tab\there': a control character is not allowed"},
      {"A=\xE2\x82\xAC", "--env 'A=\xE2\x82\xAC': code page 437 has no \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    const DosVariables result = dosVariables(kDos, {c.assignment});
    ASSERT_TRUE(result.error.has_value()) << c.assignment;
    EXPECT_EQ(*result.error, c.error);
  }
  const DosVariables huge = dosVariables(kDos, {"BIG=" + std::string(0x8000, 'x')});
  ASSERT_TRUE(huge.error.has_value());
  EXPECT_EQ(huge.error->rfind("--env: the environment would be too large", 0), 0u) << *huge.error;
}

}  // namespace
}  // namespace rts86::cli
