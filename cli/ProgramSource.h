#pragma once
// Where a program's bytes come from: a file of the host, or one of the programs built
// into the command (rts86 demo).

#include <string>
#include <variant>

#include "host/Machine.h"

namespace rts86::cli {

struct ProgramSourceError {
  int status = 0;       // the command's exit status for it
  std::string message;  // a line for stderr, after "rts86: "
};

// A name without '/' or '.' that names a built-in program gets its bytes (named as an
// .EXE); anything else is read from the file system.
std::variant<host::ProgramFile, ProgramSourceError> findProgram(const std::string& name);

// The built-in programs' names, separated by ", "; empty when none are built in.
std::string builtInProgramNames();

}  // namespace rts86::cli
