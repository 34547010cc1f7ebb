// The demo as users meet it: the built-in program, the assembled file beside the
// build, and the debugging session of the README, whose keys and transcript are taken
// from the document itself so that the two cannot drift apart.

#include <string>

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

// Console lines end in CR LF; the document's in LF.
std::string withLineFeeds(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

// The keys of the document's command line: rts86 --keys '...' demo.
std::string walkthroughKeys(const std::string& command) {
  const size_t open = command.find('\'');
  const size_t close = command.find('\'', open + 1);
  if (open == std::string::npos || close == std::string::npos) return {};
  return command.substr(open + 1, close - open - 1);
}

TEST(DemoTest, RunsToItsEndInRunMode) {
  checkScenario({"demo-run", {"demo"}, "{Space}", 0});
}

TEST(DemoTest, AssembledFileIsTheBuiltInProgram) {
  const ProcessResult builtIn = runRts86({"demo"}, "{Space}");
  const ProcessResult file = runRts86({std::string(EXAMPLE_PROGRAMS) + "/demo.exe"}, "{Space}");
  EXPECT_EQ(file.output, builtIn.output);
  EXPECT_EQ(file.status, builtIn.status);
}

TEST(DemoTest, WalkthroughIsWhatTheDemoPrints) {
  const std::string readme = readFile(WALKTHROUGH);
  const size_t section = readme.find("## A debugging session");
  ASSERT_NE(section, std::string::npos) << "the README needs its debugging session";
  const std::string document = readme.substr(section);
  const auto command = fencedBlock(document, "sh");
  const auto transcript = fencedBlock(document, "text");
  ASSERT_TRUE(command && transcript) << "the session needs its ```sh and ```text blocks";
  const std::string keys = walkthroughKeys(*command);
  ASSERT_FALSE(keys.empty()) << *command;

  const ProcessResult run = runRts86({"demo"}, keys);
  EXPECT_EQ(withLineFeeds(run.output), *transcript);
  EXPECT_EQ(withLineFeeds(run.output).find('\r'), std::string::npos)
      << "a lone CR would not show in the document";
  EXPECT_EQ(run.status, std::optional<int>(4)) << "the session ends with z";
}

}  // namespace
}  // namespace rts86::e2e
