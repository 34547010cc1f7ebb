#pragma once
// The rts86 command's --help text.

#include <string>

namespace rts86::cli {

std::string usageText();

}  // namespace rts86::cli
