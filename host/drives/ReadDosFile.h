#pragma once
// A whole file read by its DOS path through the drives, for loading a program (4Bh).

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/dos/DosError.h"
#include "host/dos/Kernel.h"

namespace rts86::host {

// The most of a program file read: more than the memory below 640 KiB could hold.
constexpr size_t MAX_DOS_FILE_BYTES = 0xA0000;

struct ReadResult {
  std::vector<uint8_t> bytes;
  DosError error = DosError::none;  // fileNotFound, pathNotFound, accessDenied, ...
};

// The bytes of the file at `dosPath`; insufficientMemory for one longer than
// MAX_DOS_FILE_BYTES. A device name is accessDenied.
ReadResult readDosFile(Kernel& kernel, std::string_view dosPath);

}  // namespace rts86::host
