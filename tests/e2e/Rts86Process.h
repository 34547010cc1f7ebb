#pragma once
// Runs the rts86 command as a subprocess, as a user would from a shell without a
// terminal: standard input empty, standard output captured byte for byte.

#include <optional>
#include <string>
#include <vector>

namespace rts86::e2e {

struct ProcessResult {
  std::string output;  // standard output, exactly as written
  std::string errors;  // standard error, for the failure message
  // The exit status, or nullopt when the process did not exit by itself (a signal, or
  // killed after the deadline).
  std::optional<int> status;
};

// Runs `program` with `arguments`; a run that takes longer than deadlineSeconds is
// killed (a program that waits for ever must not hang the suite).
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         int deadlineSeconds = 30);

}  // namespace rts86::e2e
