#pragma once
// The --env NAME=VALUE options: variables a program's environment gets beyond what DOS
// gives it, checked before anything runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rts86::cli {

struct DosVariables {
  std::vector<std::string> variables;  // NAME=VALUE, the whole environment, in order
  std::optional<std::string> error;    // a usage error, as a line after "rts86: "
};

// `base` (DOS's own variables) with each assignment added, or replacing the variable of
// its name: UTF-8 characters as their code page 437 bytes, the name in that code page's
// capitals, as DOS's SET keeps it. An assignment without '=', with an empty name, with a
// blank in its name, with a control character, or with a character code page 437 lacks,
// is a usage error; so is an environment larger than DOS allows.
DosVariables dosVariables(std::vector<std::string> base,
                          const std::vector<std::string>& assignments);

}  // namespace rts86::cli
