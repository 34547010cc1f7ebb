#pragma once
// The rts86 command's arguments: options, then one or more programs with their
// arguments, separated by --then.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rts86::cli {

struct ProgramRequest {
  std::string program;
  std::vector<std::string> args;
};

struct CommandLine {
  enum class Action : uint8_t { run, help, version };
  Action action = Action::run;
  std::optional<std::string> keys;
  std::optional<uint64_t> maxInstructions;
  // --clock fixed: time advances with the instructions run, from a fixed moment.
  bool fixedClock = false;
  std::vector<std::string> env;           // the --env assignments, in order, as given
  bool startInRunMode = false;            // --run
  std::optional<std::string> sourceFile;  // --source FILE
  // --drive LETTER=DIR[:ro], in the order given: a later one for a letter wins.
  struct DriveMapping {
    char letter = 'C';
    std::string folder;
    bool readOnly = false;
  };
  std::vector<DriveMapping> drives;
  std::vector<ProgramRequest> programs;
};

struct ParsedCommandLine {
  CommandLine line;
  std::optional<std::string> error;  // a usage error, as a sentence
};

// Parses the arguments after the command's name. Options come before the first
// program: --keys TEXT, --max-instructions N, --source FILE, --drive LETTER=DIR[:ro],
// --env NAME=VALUE (repeatable), --clock host|fixed (also --opt=VALUE), --run, --help,
// --version, and -- to end them. Everything after a program is its arguments, up to
// --then.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> args);

}  // namespace rts86::cli
