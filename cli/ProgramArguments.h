#pragma once
// A program's arguments as DOS receives them: the bytes of its command tail, checked
// before anything runs.

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace rts86::cli {

struct DosArguments {
  std::vector<std::string> args;     // the arguments' bytes, as the tail will hold them
  std::optional<std::string> error;  // a usage error, as a line after "rts86: "
};

// The arguments of `request` as DOS bytes: UTF-8 characters as their code page 437
// bytes. An error when a character has no such byte, when one holds a carriage return
// (for DOS the tail's end), or when the tail they make is longer than the prefix holds.
DosArguments dosArguments(const ProgramRequest& request);

}  // namespace rts86::cli
