#pragma once
// Where function 4Bh finds the program files it loads: a DOS path in, the file's bytes
// or the DOS error of the failed read out. The drives answer it for real runs; the
// tests give a table of files.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/dos/DosError.h"

namespace rts86::host {

struct FoundProgramFile {
  std::string fullPath;  // its full DOS name, as the child's environment ends with it
  std::vector<uint8_t> bytes;
};

using ProgramFileBytes = std::variant<FoundProgramFile, DosError>;

class ProgramFileSource {
 public:
  virtual ~ProgramFileSource() = default;
  // The whole file named by `dosPath` (as the program gave it: any case, drive and
  // folders optional) with its full name ("C:\GAMES\CHILD.EXE"), or why it cannot be
  // read (fileNotFound, pathNotFound, accessDenied, ...).
  virtual ProgramFileBytes readProgramFile(std::string_view dosPath) = 0;
  // Whether drive `drive` (1 = A:, 2 = B:, ...) exists, for the names of function 29h.
  virtual bool driveExists(uint8_t drive) const = 0;
};

// DOS drive numbers as function 29h and the FCBs count them.
constexpr uint8_t DRIVE_C_NUMBER = 3;

}  // namespace rts86::host
