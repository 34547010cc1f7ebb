// The source file of --source as its lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "cli/SourceLines.h"

namespace rts86::cli {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  char pattern[] = "/tmp/rts86-source-test-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string path = folder + "/source";
  std::ofstream(path, std::ios::binary) << text;
  auto read = readSourceLines(path);
  std::system(("rm -rf '" + folder + "'").c_str());
  EXPECT_TRUE(std::holds_alternative<std::vector<std::string>>(read));
  return std::get<std::vector<std::string>>(read);
}

TEST(SourceLines, LineEndsAndCharacters) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(linesOf("one\ntwo\r\n\nlast"), (Lines{"one", "two", "", "last"}));
  EXPECT_EQ(linesOf("a\n"), (Lines{"a"}));
  EXPECT_EQ(linesOf(""), Lines{});
  // A lone CR stays; tabs and escapes pass as the bytes they are.
  EXPECT_EQ(linesOf("a\rb\tc\n"), (Lines{"a\rb\tc"}));
  // UTF-8 as code page 437: é is 82h, ≤ F3h; € has no byte; a stray byte is itself.
  EXPECT_EQ(linesOf("\xC3\xA9 \xE2\x89\xA4 \xE2\x82\xAC \xFF\n"), (Lines{"\x82 \xF3 ? \xFF"}));
}

TEST(SourceLines, AFileThatCannotBeReadGivesTheReason) {
  auto read = readSourceLines("/nonexistent/x.src");
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read),
            "cannot read the source /nonexistent/x.src: No such file or directory");
  read = readSourceLines("/");
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "cannot read the source /: Is a directory");
}

TEST(SourceLines, AnEndlessFileIsRefused) {
  const auto read = readSourceLines("/dev/zero");
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "the source /dev/zero is larger than 16 MiB");
}

}  // namespace
}  // namespace rts86::cli
