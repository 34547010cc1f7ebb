#pragma once
// The rts86 command's --help text.

#include <string>

namespace rts86::cli {

std::string usageText();

// The short hint after a usage error.
constexpr const char* USAGE_HINT = "usage: rts86 [options] PROGRAM [ARGS...]  (rts86 --help)";

}  // namespace rts86::cli
