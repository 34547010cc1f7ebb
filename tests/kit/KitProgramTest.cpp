// A program written with the kit from clients/README.md alone (examples/stats.asm: four
// procedures, a DOUBLE function, a string by reference, an index check), run as a
// script runs it and beside its source in the debugger.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/Rts86Process.h"

namespace rts86::e2e {
namespace {

const std::string STATS = EXAMPLE_PROGRAMS "/stats.exe";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KitProgram, RunsToItsEndInAScript) {
  const ProcessResult result = runProcess(RTS86_COMMAND, {"--run", STATS});
  EXPECT_EQ(result.output, "mean    : 1100000\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
}

// An argument asks for a sixth element of the five: the index check stops FILL.
TEST(KitProgram, ItsIndexErrorEndsTheScriptWithItsStatusAndLine) {
  const ProcessResult result = runProcess(RTS86_COMMAND, {"--run", STATS, "6"});
  EXPECT_EQ(result.output, "\r\n\x1b[7mError: Arrayindex\x1b[0m\r\nFILL     +   12\r\nDebug:");
  EXPECT_EQ(result.status, 132);
  EXPECT_EQ(result.errors, "rts86: " + STATS +
                               ": run-time error \"Arrayindex\" in FILL at line 12, and no key "
                               "to answer its stop\n");
}

// Continue from procedure to procedure, step in the DOUBLE function, list its variables
// (the DOUBLE being summed) and the caller's (the LONG array, the string).
TEST(KitProgram, TheDebuggerFollowsItBesideItsSource) {
  const ProcessResult result = runProcess(
      RTS86_COMMAND, {"--source", EXAMPLES_SOURCE "/stats.src", "--keys", "cccccsssvtvz", STATS});
  EXPECT_EQ(result.output, readFile(KIT_EXPECTED "/stats-debugger.txt"));
  EXPECT_EQ(result.status, 4);
}

}  // namespace
}  // namespace rts86::e2e
