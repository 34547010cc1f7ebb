#pragma once
// The rts86 command's exit statuses. A program's own status passes through; the host's
// failures have statuses of their own above 124, in the manner of timeout(1) and env(1).

#include <optional>
#include <string>

#include "host/Machine.h"

namespace rts86::cli {

namespace exit_status {
constexpr int USAGE = 125;              // usage error, or another failure of rts86 itself
constexpr int UNREADABLE = 126;         // program file unreadable or malformed
constexpr int NOT_FOUND = 127;          // program file not found
constexpr int EMULATION_FAULT = 128;    // the program cannot be run on
constexpr int INSTRUCTION_LIMIT = 129;  // --max-instructions reached
constexpr int STOPPED = 130;            // stopped from the terminal, or ended by Ctrl-C
constexpr int INPUT_USED_UP = 131;      // the program waited for a key when there were none
constexpr int RUNTIME_ERROR = 132;      // a run-time error's stop found no key to answer
constexpr int DIVIDE_OVERFLOW = 136;    // ended by the divide error ("Divide overflow")
}  // namespace exit_status

struct ExitReport {
  int status = 0;
  // Whether the programs after this one still run (as at a DOS prompt they do after any
  // end of a program; not after a failure of the host).
  bool goOn = true;
  // The line for stderr after "rts86: ", if any.
  std::optional<std::string> message;
};

ExitReport reportOf(const host::RunOutcome& outcome, const std::string& program);

}  // namespace rts86::cli
