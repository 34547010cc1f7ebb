// The register line and the memory dump, on dumps.com, which lays a pattern in
// segment B800h and stops with DI = BEEFh (programs/dumps.asm).

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

class DumpTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(DumpTest, ConsoleBytesAndStatus) {
  checkScenario(GetParam());
}

const Scenario kScenarios[] = {
    // r after a stop: BX, DI, DS, ES = CS, CS and IP of the stop.
    {"register-line",
     {"dumps.com"},
     "sr"
     "z",
     4},
    // Eight digits without Enter: b800:0100; each blank shows the next 16 bytes,
    // another key ends the dump with the prompt right after it.
    {"dump-lines", {"dumps.com"}, "sdb8000100  qz", 4},
    // Fields ended early come out shifted once more: b80 Enter is b800h, 1 Enter 10h.
    {"dump-short-fields", {"dumps.com"}, "sdb80{Enter}1{Enter}.z", 4},
    // Past FFFEh the offset wraps inside the segment.
    {"dump-wraps", {"dumps.com"}, "sdb800fff0 xz", 4},
    // An uppercase hex digit ends a field (b80 then A is b800h); R and D are no commands.
    {"dump-uppercase", {"dumps.com"}, "sdb80A0100qRDz", 4},
};

INSTANTIATE_TEST_SUITE_P(Dumps, DumpTest, ::testing::ValuesIn(kScenarios), scenarioName);

}  // namespace
}  // namespace rts86::e2e
