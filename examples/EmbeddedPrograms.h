#pragma once
// The example programs, assembled at build time and built into the rts86 command, so
// that `rts86 demo` runs the demo from anywhere.

#include <cstdint>
#include <span>
#include <string_view>

namespace rts86 {

struct EmbeddedProgram {
  std::string_view name;           // "demo", "error-demo"
  std::span<const uint8_t> bytes;  // the program file (MZ .EXE)
};

std::span<const EmbeddedProgram> embeddedPrograms();

// The program of that name, or nullptr.
const EmbeddedProgram* findEmbeddedProgram(std::string_view name);

}  // namespace rts86
