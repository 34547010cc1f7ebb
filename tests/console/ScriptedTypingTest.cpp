// Typed and pressed keys of a script, on the test console and on the real one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/console/Console.h"
#include "host/console/ScriptedConsole.h"

namespace rts86::host {
namespace {

// One call on the console: read (waits), peek (a poll), drop; and what read or peek gives.
struct Step {
  char call;  // 'r', 'p' or 'd'
  std::optional<uint8_t> gives = std::nullopt;
};

struct TypingCase {
  const char* name;
  std::string_view script;
  std::vector<Step> steps;
};

constexpr std::nullopt_t NONE = std::nullopt;

using ConsoleMaker = std::function<std::unique_ptr<ConsoleDevice>(const KeyScript&)>;

std::unique_ptr<ConsoleDevice> scriptedConsole(const KeyScript& keys) {
  return std::make_unique<ScriptedConsole>(keys);
}

// The run's console with the terminal left alone: the script is its only input.
std::unique_ptr<ConsoleDevice> hostConsole(const KeyScript& keys) {
  ConsoleOptions options;
  options.keys = keys;
  options.useTerminal = false;
  options.outputFd = -1;  // nothing is written
  return makeConsole(options);
}

class ScriptedTyping
    : public testing::TestWithParam<std::tuple<TypingCase, std::pair<const char*, ConsoleMaker>>> {
};

TEST_P(ScriptedTyping, FollowsTheScript) {
  const auto& [typing, maker] = GetParam();
  const ParsedKeys parsed = parseKeyScript(typing.script);
  ASSERT_TRUE(parsed.ok());
  const std::unique_ptr<ConsoleDevice> console = maker.second(parsed.keys);
  for (size_t i = 0; i < typing.steps.size(); ++i) {
    const Step& step = typing.steps[i];
    if (step.call == 'd') {
      console->dropKey();
      continue;
    }
    const std::optional<uint8_t> got = step.call == 'r' ? console->readKey() : console->peekKey();
    EXPECT_EQ(got, step.gives) << "step " << i << " (" << step.call << ")";
  }
  EXPECT_FALSE(console->stopRequested());
}

const TypingCase TYPING_CASES[] = {
    {"TypedKeysWaitForARead",
     "ab",
     {{'p', NONE}, {'r', 'a'}, {'p', NONE}, {'d'}, {'r', 'b'}, {'r', NONE}, {'p', NONE}}},
    {"PressedKeyWaitsOnceTheKeysBeforeItAreRead",
     "a{Run x}c",
     {{'p', NONE}, {'r', 'a'}, {'p', 'x'}, {'p', 'x'}, {'d'}, {'p', NONE}, {'r', 'c'}}},
    {"AWaitReadsAPressedKey", "{Run y}z", {{'r', 'y'}, {'p', NONE}, {'r', 'z'}, {'r', NONE}}},
    {"DropWithNothingWaitingTakesNothing", "q", {{'d'}, {'d'}, {'r', 'q'}}},
    {"PressedKeysInARow",
     "{Run y}{Run z}",
     {{'p', 'y'}, {'d'}, {'p', 'z'}, {'d'}, {'p', NONE}, {'r', NONE}}},
    {"PressedExtendedKeyWaitsAsTwoBytes",
     "{Run F1}",
     {{'p', 0}, {'d'}, {'p', 0x3B}, {'r', 0x3B}, {'p', NONE}}},
    {"TypedExtendedKey", "{Down}", {{'p', NONE}, {'r', 0}, {'p', NONE}, {'r', 0x50}}},
};

const std::pair<const char*, ConsoleMaker> CONSOLES[] = {{"Scripted", scriptedConsole},
                                                         {"Host", hostConsole}};

INSTANTIATE_TEST_SUITE_P(Keys, ScriptedTyping,
                         testing::Combine(testing::ValuesIn(TYPING_CASES),
                                          testing::ValuesIn(CONSOLES)),
                         [](const auto& param) {
                           return std::string(std::get<1>(param.param).first) +
                                  std::get<0>(param.param).name;
                         });

TEST(ScriptedConsoleUse, CollectsOutputAndCountsWhatIsLeft) {
  ScriptedConsole console("s{Enter}");
  for (char c : std::string_view("Debug:\r\n\x80")) console.write(static_cast<uint8_t>(c));
  EXPECT_EQ(console.keysLeft(), 2u);
  EXPECT_EQ(console.readKey(), 's');
  EXPECT_EQ(console.keysLeft(), 1u);
  EXPECT_EQ(console.takeOutput(), "Debug:\r\n\x80");
  EXPECT_EQ(console.output(), "");
  EXPECT_FALSE(console.ranOutOfKeys());
  EXPECT_EQ(console.readKey(), 0x0D);
  EXPECT_EQ(console.readKey(), NONE);
  EXPECT_TRUE(console.ranOutOfKeys());
}

TEST(ScriptedConsoleUse, StopEndsTheInput) {
  ScriptedConsole console("abc");
  console.requestStop();
  EXPECT_TRUE(console.stopRequested());
  EXPECT_EQ(console.readKey(), NONE);
}

TEST(ScriptedConsoleUse, MalformedScriptIsTheTestsFault) {
  EXPECT_THROW(ScriptedConsole("{Nope}"), std::invalid_argument);
}

}  // namespace
}  // namespace rts86::host
