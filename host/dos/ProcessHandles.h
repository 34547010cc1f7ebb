#pragma once
// The handles of a process: the job file table its prefix points at (PSP 34h, the
// count at 32h; twenty bytes at 18h unless 67h moved it), each byte an entry of the
// system file table (FileTable.h) or FFh for a closed handle.

#include <cstdint>
#include <optional>

#include "host/dos/Kernel.h"

namespace rts86::host {

constexpr uint8_t CLOSED_HANDLE = 0xFF;
constexpr uint16_t PREFIX_HANDLES = 20;  // the table in the prefix itself

// The system file table entry of `handle` of the process at `psp`; nullopt for a closed
// handle, one past the table, or one whose entry is not open. With no process (psp 0)
// handles 0 to 4 are the standard files.
std::optional<uint8_t> fileOfHandle(Kernel& kernel, uint16_t psp, uint16_t handle);
// Gives `file` the process's lowest closed handle; nullopt when none is closed. The
// file's references are the caller's to count.
std::optional<uint16_t> addHandle(Kernel& kernel, uint16_t psp, uint8_t file);
// Sets the table's byte for `handle` (which must be below the count).
void setHandle(Kernel& kernel, uint16_t psp, uint16_t handle, uint8_t file);
// The number of handles the process's table holds (at most 255 count).
uint16_t handleCount(Kernel& kernel, uint16_t psp);

// The child's prefix table from the parent's: each of the parent's first twenty handles
// whose file was not opened with NOT_INHERITED, its file's references raised; the rest
// closed.
void inheritHandles(Kernel& kernel, uint16_t parentPsp, uint16_t childPsp);
// Closes every handle of the process at `psp`, as DOS does at its end.
void closeProcessHandles(Kernel& kernel, uint16_t psp);

}  // namespace rts86::host
