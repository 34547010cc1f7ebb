// Stepping, run mode, continue, the walk through the callers, the break service and
// the quit keys, on steps.com (its source lines are in programs/steps.asm).

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

class SteppingTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(SteppingTest, ConsoleBytesAndStatus) {
  checkScenario(GetParam());
}

const Scenario kScenarios[] = {
    // The first statement stops before it runs; z quits with status 4.
    {"stop-at-first-statement", {"steps.com"}, "z", 4},
    // Z and ESC quit as z does; keys that are no command (R and D among them) only
    // bring the prompt back on the same line.
    {"quit-keys", {"steps.com"}, "xRD{Enter}Z", 4},
    {"quit-with-escape", {"steps.com"}, "{Esc}", 4},
    // s stops at the next statement executed, into the recursion and into OTHER, whose
    // statement goes through SVC_STATEMENT.
    {"step-into-recursion", {"steps.com"}, "sSsssssssssssz", 4},
    // c runs the recursive calls of DOWN (same record, same segment) without stopping;
    // the return to the caller stops, and so does the call of another procedure.
    {"continue-across-recursion", {"steps.com"}, "ssscccz", 4},
    // Run mode: a key pressed while the program runs is seen at the hundredth
    // statement after the stop; it is not taken as a command.
    {"run-mode-poll", {"steps.com"}, "{Space}{Run x}vz", 4},
    // Run mode with no key: the break service stops, then the program runs to its end.
    {"run-to-break", {"steps.com"}, "{Space}{Space}", 7},
    // The walk: t up to the outermost procedure (where it does nothing), u back; the
    // register line follows the walked location.
    {"walk-callers", {"steps.com"}, "ssssssssttttrtrtuvrz", 4},
    // c after a walk still continues the procedure of the stop (DOWN), not the walked one.
    {"continue-after-walk", {"steps.com"}, "ssssttcz", 4},
    // s after a walk resumes at the stop location.
    {"step-after-walk", {"steps.com"}, "sssstsz", 4},
    // The uppercase walk keys, and C as c.
    {"uppercase-commands", {"steps.com"}, "sssTUCz", 4},
    // Line tables with escaped deltas, and a procedure without one (lines.com).
    {"line-tables", {"lines.com"}, "sssssssTUz", 4},
};

INSTANTIATE_TEST_SUITE_P(Steps, SteppingTest, ::testing::ValuesIn(kScenarios), scenarioName);

}  // namespace
}  // namespace rts86::e2e
