// The rts86 command's argument parsing.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "cli/CommandLine.h"

namespace rts86::cli {
namespace {

ParsedCommandLine parse(std::vector<std::string_view> args) {
  return parseCommandLine(args);
}

TEST(CommandLine, OptionsThenProgramsWithTheirArguments) {
  const ParsedCommandLine parsed =
      parse({"--keys", "ab{Enter}", "--max-instructions=5000", "--clock=fixed", "one.com", "-x",
             "--keys", "--then", "two.exe"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const CommandLine& line = parsed.line;
  EXPECT_EQ(line.action, CommandLine::Action::run);
  EXPECT_EQ(line.keys, "ab{Enter}");
  EXPECT_EQ(line.maxInstructions, 5000u);
  EXPECT_TRUE(line.fixedClock);
  ASSERT_EQ(line.programs.size(), 2u);
  EXPECT_EQ(line.programs[0].program, "one.com");
  EXPECT_EQ(line.programs[0].args, (std::vector<std::string>{"-x", "--keys"}));
  EXPECT_EQ(line.programs[1].program, "two.exe");
  EXPECT_TRUE(line.programs[1].args.empty());
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  const ParsedCommandLine parsed = parse({"--", "--odd-name.com", "a"});
  ASSERT_FALSE(parsed.error);
  EXPECT_EQ(parsed.line.programs[0].program, "--odd-name.com");
}

TEST(CommandLine, RunAndSourceAreOptionsOnlyBeforeTheProgram) {
  const ParsedCommandLine parsed = parse({"--run", "--source=demo.src", "a.com", "--run"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  EXPECT_TRUE(parsed.line.startInRunMode);
  EXPECT_EQ(parsed.line.sourceFile, "demo.src");
  EXPECT_EQ(parsed.line.programs[0].args, (std::vector<std::string>{"--run"}));
  EXPECT_FALSE(parse({"a.com"}).line.startInRunMode);
}

TEST(CommandLine, HelpAndVersionNeedNoProgram) {
  EXPECT_EQ(parse({"--help"}).line.action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--keys", "x", "--version"}).line.action, CommandLine::Action::version);
}

TEST(CommandLine, DrivesMapLettersToFoldersInTheirOrder) {
  const ParsedCommandLine parsed =
      parse({"--drive", "d=/data:ro", "--drive=C=here", "--drive", "E=a:b", "x.com"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const auto& drives = parsed.line.drives;
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].letter, 'D');
  EXPECT_EQ(drives[0].folder, "/data");
  EXPECT_TRUE(drives[0].readOnly);
  EXPECT_EQ(drives[1].letter, 'C');
  EXPECT_EQ(drives[1].folder, "here");
  EXPECT_FALSE(drives[1].readOnly);
  EXPECT_EQ(drives[2].folder, "a:b") << "only a final :ro is the flag";
}

TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Case cases[] = {
      {{}, "no program given"},
      {{"--keys", "x"}, "no program given"},
      {{"--frobnicate", "a.com"}, "unknown option --frobnicate"},
      {{"--keys"}, "option --keys needs a value"},
      {{"--max-instructions", "lots", "a.com"},
       "--max-instructions needs a positive whole number, not 'lots'"},
      {{"--max-instructions=0", "a.com"},
       "--max-instructions needs a positive whole number, not '0'"},
      {{"--clock", "slow", "a.com"}, "--clock needs 'host' or 'fixed', not 'slow'"},
      {{"a.com", "--then"}, "--then needs a program after it"},
      {{"a.com", "--then", "--then", "b.com"}, "--then needs a program after it"},
      {{"--then", "a.com"}, "--then needs a program before it"},
      {{"--help=me"}, "option --help takes no value"},
      {{"--run=yes", "a.com"}, "option --run takes no value"},
      {{"--source"}, "option --source needs a value"},
      {{"--drive", "C", "a.com"}, "--drive needs LETTER=DIR or LETTER=DIR:ro, not 'C'"},
      {{"--drive=CD=/x", "a.com"}, "--drive needs LETTER=DIR or LETTER=DIR:ro, not 'CD=/x'"},
      {{"--drive", "1=/x", "a.com"}, "--drive needs LETTER=DIR or LETTER=DIR:ro, not '1=/x'"},
      {{"--drive", "D=:ro", "a.com"}, "--drive needs LETTER=DIR or LETTER=DIR:ro, not 'D=:ro'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.args);
    ASSERT_TRUE(parsed.error.has_value()) << c.error;
    EXPECT_EQ(*parsed.error, c.error);
  }
}

}  // namespace
}  // namespace rts86::cli
