// Every run-time error through the real machine (programs/faults.asm, one program per
// error): the banner, the stop at the line of the failing call, the inspect-only
// prompt where s, S, c, C and the blank do nothing, and the quit with status 4.

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

class RuntimeErrorTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(RuntimeErrorTest, ConsoleBytesAndStatus) {
  checkScenario(GetParam());
}

const Scenario kScenarios[] = {
    // Endless recursion: the entry check of the deepest DEEP reports it; t walks the
    // callers, which all stand at the recursive call.
    {"stack-overflow", {"fault-stack.exe"}, "{Space}sc{Space}vtttuz", 4},
    {"string-temporary-overflow", {"fault-alloc.exe"}, "{Space}sc{Space}vrz", 4},
    {"array-index", {"fault-index.exe"}, "{Space}sScC{Space}vtuz", 4},
    {"substring", {"fault-substring.exe"}, "{Space}s{Space}Z", 4},
    // The entry check of ONE, called with two arguments for its one parameter.
    {"parameter-count", {"fault-params.exe"}, "{Space}vtvz", 4},
    {"real-overflow", {"fault-real.exe"}, "{Space}cz", 4},
    {"real-division-by-zero", {"fault-real-div.exe"}, "{Space}S{Esc}", 4},
    {"double-division-by-zero", {"fault-double.exe"}, "{Space}C{Space}z", 4},
    // The example of the README.
    {"error-demo", {"error-demo"}, "{Space}vtvsz", 4},
};

INSTANTIATE_TEST_SUITE_P(Faults, RuntimeErrorTest, ::testing::ValuesIn(kScenarios), scenarioName);

}  // namespace
}  // namespace rts86::e2e
