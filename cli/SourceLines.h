#pragma once
// The source file of --source: its lines, numbered from 1 as the debug tables number
// them, each as the DOS bytes the console shows.

#include <string>
#include <variant>
#include <vector>

namespace rts86::cli {

// Lines end at LF, a CR before it is dropped; UTF-8 characters become their code page
// 437 bytes ('?' for one the code page lacks). Only the first 65,535 lines can be shown
// (line numbers are 16 bits), so no more are kept. A file that cannot be read, or is
// larger than MAX_SOURCE_BYTES, gives the reason, as a line for stderr.
constexpr size_t MAX_SOURCE_BYTES = size_t{16} << 20;
std::variant<std::vector<std::string>, std::string> readSourceLines(const std::string& path);

}  // namespace rts86::cli
