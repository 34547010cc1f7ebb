#pragma once
// What the end-to-end tests share: running the rts86 command on client programs with
// scripted keys, and comparing the console bytes and the exit status with an expected
// transcript (expected/NAME.txt, byte for byte).

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/Rts86Process.h"

namespace rts86::e2e {

// One run: programs run in turn (joined by --then), keys in the --keys notation.
struct Scenario {
  std::string name;                   // also the transcript's file name, expected/NAME.txt
  std::vector<std::string> programs;  // files of the e2e programs folder, or built-in names
  std::string keys;
  int status = 0;  // the exit status of the rts86 command
};

inline std::ostream& operator<<(std::ostream& out, const Scenario& s) {
  return out << s.name;
}
inline std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name;
  for (char c : info.param.name) name += (c == '-') ? '_' : c;
  return name;
}

// The path of an assembled test program; absolute paths and names without a '.' (the
// command's built-in programs) are passed as they are.
std::string programPath(std::string_view program);

// Runs the programs with the keys, drive C: the e2e programs' folder.
ProcessResult runRts86(const std::vector<std::string>& programs, const std::string& keys);

std::string readFile(const std::string& path);

// The text of the first block fenced with ```TAG in a Markdown text, without the line
// end of its last line, or nullopt.
std::optional<std::string> fencedBlock(std::string_view markdown, std::string_view tag);

// Console bytes as a reader sees them: \r, \n and ESC made visible, one line a line.
std::string visible(std::string_view bytes);

// The output must equal expected/NAME.txt and the status must be the scenario's. With
// RTS86_E2E_UPDATE set in the environment, the file is written from the run instead
// (to be read and checked by hand before it is committed).
void expectTranscript(const Scenario& scenario, const ProcessResult& result);

// Runs the scenario and checks it.
void checkScenario(const Scenario& scenario);

}  // namespace rts86::e2e
