// The variable display on variables.exe (programs/variables.asm): MANY has 30
// variables of every type code, KINDS one variable of every kind.

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

class VariableDisplayTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(VariableDisplayTest, ConsoleBytesAndStatus) {
  checkScenario(GetParam());
}

const Scenario kScenarios[] = {
    // 11 lines, a pause, 16 counted entries (the unlisted kind shows nothing, the hidden
    // class is not counted), a pause, the rest; each pause key starts the next line.
    {"thirty-variables", {"variables.exe"}, "csv12z", 4},
    // Frame, code segment, both segment table entries, references to a string, an
    // INTEGER and a DOUBLE, and entries whose length comes from the last reference;
    // after t the caller's variables, through the caller's frame.
    {"every-kind", {"variables.exe"}, "ccssvtvuVz", 4},
};

INSTANTIATE_TEST_SUITE_P(Variables, VariableDisplayTest, ::testing::ValuesIn(kScenarios),
                         scenarioName);

}  // namespace
}  // namespace rts86::e2e
