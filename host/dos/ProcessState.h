#pragma once
// What the kernel keeps about processes beyond the running one: the environment it gives
// the first program, where 4Bh finds files, and the chain of programs started by 4Bh
// that are waiting for their child to end.

#include <cstdint>
#include <string>
#include <vector>

#include "host/dos/ProgramFileSource.h"

namespace rts86::host {

// A program started by 4Bh: its prefix and the parent it returns to when it ends. The
// parent's registers wait on its own stack, SS:SP in its prefix at 2Eh, as DOS keeps them.
struct ExecRecord {
  uint16_t child = 0;
  uint16_t parent = 0;
};

struct ProcessState {
  // NAME=VALUE strings, in order, for the first program's environment.
  std::vector<std::string> variables{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
  ProgramFileSource* files = nullptr;  // none: the drives' (DriveProgramFiles)
  std::vector<ExecRecord> chain;
  // Set when a child has ended and its parent is to resume (Kernel::resumeParent).
  bool parentReturnDue = false;
};

// Sets NAME=VALUE in `variables`: replaces the variable of that name (names compared as
// given; the caller puts them in capitals, as DOS's SET does) or appends it.
void setVariable(std::vector<std::string>& variables, const std::string& assignment);

// Whether drive `drive` (1 = A:) exists: as the files say, or the drives. The context is
// the Kernel, for parseFcbName.
bool driveExists(const void* kernel, uint8_t drive);

// The variables as an environment's strings: each followed by a NUL.
std::string environmentStrings(const std::vector<std::string>& variables);

}  // namespace rts86::host
