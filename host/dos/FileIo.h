#pragma once
// Reading and writing an open file of any kind: a host file at its position, the
// console, a redirected standard input, standard error, the devices.

#include <cstdint>
#include <optional>

#include "host/dos/FileTable.h"
#include "host/dos/Kernel.h"

namespace rts86::host {

struct TransferResult {
  DosOutcome outcome = DosOutcome::resume;  // ctrlBreak or ended from the console
  DosError error = DosError::none;
  uint16_t count = 0;
};

// Reads up to `count` bytes to segment:offset. A host file or a redirected input gives
// what it has up to `count` (0 at its end); the console a line, as DOS reads CON.
TransferResult readFile(Kernel& kernel, OpenFile& file, uint16_t segment, uint16_t offset,
                        uint16_t count);
// Writes `count` bytes from segment:offset; for a host file, `count` 0 cuts or extends
// it at its position.
TransferResult writeFile(Kernel& kernel, OpenFile& file, uint16_t segment, uint16_t offset,
                         uint16_t count);

// A redirected standard input's next byte: the keys of --keys first, then the host
// file's. `take` false leaves it to be read again. nullopt at the end.
std::optional<uint8_t> nextInputByte(Kernel& kernel, OpenFile& file, bool take);

// The next byte for a poll: while keys of --keys are left, only one pressed while the
// program runs is there, as on the console; then the host file's.
std::optional<uint8_t> pollInputByte(Kernel& kernel, OpenFile& file);

// The file standard input reads when it is not the console (handle 0 of the current
// process is a redirected input, or a file the program put there); nullptr when it is.
OpenFile* redirectedInput(Kernel& kernel);

}  // namespace rts86::host
