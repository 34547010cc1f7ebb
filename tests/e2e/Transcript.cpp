#include "tests/e2e/Transcript.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rts86::e2e {

std::string programPath(std::string_view program) {
  if (program.find('.') == std::string_view::npos || program.starts_with('/')) {
    return std::string(program);
  }
  return std::string(E2E_PROGRAMS) + "/" + std::string(program);
}

ProcessResult runRts86(const std::vector<std::string>& programs, const std::string& keys) {
  // C: is the programs' folder, so that a program's DOS name (C:\NAME.COM, at the end of
  // its environment) and the segments after the environment do not depend on where the
  // suite runs.
  std::vector<std::string> arguments{"--drive", "C=" + std::string(E2E_PROGRAMS), "--keys", keys};
  for (size_t i = 0; i < programs.size(); ++i) {
    if (i > 0) arguments.emplace_back("--then");
    arguments.push_back(programPath(programs[i]));
  }
  return runProcess(RTS86_COMMAND, arguments);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> fencedBlock(std::string_view markdown, std::string_view tag) {
  const std::string open = "```" + std::string(tag) + "\n";
  const size_t start = markdown.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t body = start + open.size();
  const size_t end = markdown.find("\n```", body - 1);
  if (end == std::string_view::npos) return std::nullopt;
  if (end < body) return std::string();
  return std::string(markdown.substr(body, end - body));
}

std::string visible(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n\n";
        break;
      case '\x1b':
        text += "\\e";
        break;
      default:
        text += c;
    }
  }
  return text;
}

void expectTranscript(const Scenario& scenario, const ProcessResult& result) {
  const std::string file = std::string(E2E_EXPECTED) + "/" + scenario.name + ".txt";
  if (std::getenv("RTS86_E2E_UPDATE") != nullptr) {
    std::ofstream(file, std::ios::binary) << result.output;
    ADD_FAILURE() << "wrote " << file << " (exit status "
                  << (result.status ? std::to_string(*result.status) : "none") << ")";
    return;
  }
  const std::string expected = readFile(file);
  ASSERT_FALSE(expected.empty()) << "no transcript " << file;
  EXPECT_EQ(visible(result.output), visible(expected)) << "stderr: " << result.errors;
  EXPECT_EQ(result.status, std::optional<int>(scenario.status)) << "stderr: " << result.errors;
}

void checkScenario(const Scenario& scenario) {
  expectTranscript(scenario, runRts86(scenario.programs, scenario.keys));
}

}  // namespace rts86::e2e
