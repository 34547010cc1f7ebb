#include "cli/EnvironmentOption.h"

#include "host/console/Cp437.h"
#include "host/dos/CountryInfo.h"
#include "host/dos/ProcessLoader.h"
#include "host/dos/ProcessState.h"

namespace rts86::cli {
namespace {

// Room the environment keeps for what follows its strings: the empty string, the count
// and the longest DOS path of the program.
constexpr size_t PROGRAM_NAME_ROOM = 1 + 2 + 128;

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

std::optional<std::string> checked(std::string_view assignment, std::string& dos) {
  const size_t equals = assignment.find('=');
  const std::string quoted = "--env '" + std::string(assignment) + "': ";
  if (equals == std::string_view::npos) return quoted + "needs NAME=VALUE";
  if (equals == 0) return quoted + "the name is empty";
  for (size_t i = 0; i < assignment.size(); ++i) {
    const auto c = static_cast<unsigned char>(assignment[i]);
    if (isControl(c)) return quoted + "a control character is not allowed";
    if (i < equals && c == ' ') return quoted + "the name has a blank in it";
  }
  host::DosText text = host::dosBytesOfUtf8(assignment);
  if (text.missing) return quoted + "code page 437 has no " + *text.missing;
  for (size_t i = 0; i < text.bytes.size() && text.bytes[i] != '='; ++i) {
    text.bytes[i] =
        static_cast<char>(host::uppercaseCharacter(static_cast<uint8_t>(text.bytes[i])));
  }
  dos = std::move(text.bytes);
  return std::nullopt;
}

}  // namespace

DosVariables dosVariables(std::vector<std::string> base,
                          const std::vector<std::string>& assignments) {
  DosVariables result;
  result.variables = std::move(base);
  for (const std::string& assignment : assignments) {
    std::string dos;
    if (auto error = checked(assignment, dos)) {
      result.error = std::move(error);
      return result;
    }
    host::setVariable(result.variables, dos);
  }
  const size_t size = host::environmentStrings(result.variables).size() + PROGRAM_NAME_ROOM;
  if (size > host::MAX_ENVIRONMENT_BYTES) {
    result.error = "--env: the environment would be too large (" + std::to_string(size) +
                   " bytes, at most " + std::to_string(host::MAX_ENVIRONMENT_BYTES) + ")";
  }
  return result;
}

}  // namespace rts86::cli
