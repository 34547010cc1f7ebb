#include <gtest/gtest.h>

#include <vector>

#include "host/console/StopKeyWatch.h"

namespace rts86::host {
namespace {

using std::chrono::milliseconds;

struct Press {
  DosKey key;
  int atMs;
};

struct StopCase {
  const char* name;
  std::vector<Press> presses;
  bool stops;
};

constexpr DosKey CTRL_C = character(KEY_CTRL_C);

class StopKeys : public testing::TestWithParam<StopCase> {};

TEST_P(StopKeys, StopTheRunOrNot) {
  StopKeyWatch watch;
  const StopKeyWatch::Clock::time_point start{};
  for (const Press& press : GetParam().presses)
    watch.see(press.key, start + milliseconds(press.atMs));
  EXPECT_EQ(watch.stopRequested(), GetParam().stops);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, StopKeys,
    testing::Values(
        StopCase{"CtrlBackslash", {{character(KEY_CTRL_BACKSLASH), 0}}, true},
        StopCase{"TwoCtrlC", {{CTRL_C, 0}, {CTRL_C, 10}}, false},
        StopCase{"ThreeCtrlCWithinASecond", {{CTRL_C, 0}, {CTRL_C, 500}, {CTRL_C, 1000}}, true},
        StopCase{"ThreeCtrlCSlowly", {{CTRL_C, 0}, {CTRL_C, 600}, {CTRL_C, 1001}}, false},
        StopCase{
            "LastThreeCount", {{CTRL_C, 0}, {CTRL_C, 900}, {CTRL_C, 1500}, {CTRL_C, 1800}}, true},
        StopCase{"OtherKeysBetween",
                 {{CTRL_C, 0}, {character('x'), 1}, {CTRL_C, 2}, {character(0x0D), 3}, {CTRL_C, 4}},
                 true},
        // A scan code equal to the stop keys' codes is no stop key.
        StopCase{"ExtendedKeys",
                 {{extendedKey(KEY_CTRL_BACKSLASH), 0},
                  {extendedKey(KEY_CTRL_C), 1},
                  {extendedKey(KEY_CTRL_C), 2},
                  {extendedKey(KEY_CTRL_C), 3}},
                 false}),
    [](const testing::TestParamInfo<StopCase>& param) { return param.param.name; });

TEST(StopKeyDelivery, CtrlCReachesTheProgramAndCtrlBackslashDoesNot) {
  StopKeyWatch watch;
  const StopKeyWatch::Clock::time_point now{};
  EXPECT_TRUE(watch.see(CTRL_C, now));
  EXPECT_TRUE(watch.see(character('a'), now));
  EXPECT_FALSE(watch.see(character(KEY_CTRL_BACKSLASH), now));
}

}  // namespace
}  // namespace rts86::host
