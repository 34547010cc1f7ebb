// Every service family through the real machine (programs/services.asm): string
// temporaries, fixed-length strings, LONG, REAL and DOUBLE arithmetic, comparisons,
// conversions, and the overflow report of the numeric library, which the program's
// next output follows on the same line.

#include "tests/e2e/Transcript.h"

namespace rts86::e2e {
namespace {

TEST(ServicesTest, EveryFamilyGivesItsResults) {
  checkScenario({"services", {"services.exe"}, "{Space}", 0});
}

}  // namespace
}  // namespace rts86::e2e
