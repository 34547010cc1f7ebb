// Programs run one after the other under one installed module (--then): the
// debugger's state that one program leaves is what the next one finds.

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

class ProgramSequenceTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(ProgramSequenceTest, ConsoleBytesAndStatus) {
  checkScenario(GetParam());
}

const Scenario kScenarios[] = {
    // The quit command resets the countdown: the next program stops at its first
    // statement. The command's status is the last program's.
    {"quit-then-next-stops", {"steps.com", "dumps.com"}, "zsz", 4},
    // So does the exit service, here at the end of a run-mode run.
    {"exit-then-next-stops", {"steps.com", "dumps.com"}, "{Space}{Space}z", 4},
    // A program that ends through DOS itself leaves run mode and its countdown: the
    // next one runs without stopping at its first statement, until its break.
    {"plain-exit-keeps-run-mode", {"plain-exit.com", "steps.com"}, "{Space}{Space}", 7},
    // Quitting an error stop ends error mode: s works again in the next program.
    {"error-mode-ends-with-program", {"fault-index.exe", "steps.com"}, "{Space}zssz", 4},
    // The length of the last reference read carries over to the next program's entry
    // whose length word is 0.
    {"reference-length-carries-over", {"variables.exe", "plain-exit.com"}, "ccssvzv{Space}", 3},
};

INSTANTIATE_TEST_SUITE_P(Sequences, ProgramSequenceTest, ::testing::ValuesIn(kScenarios),
                         scenarioName);

}  // namespace
}  // namespace rts86::e2e
