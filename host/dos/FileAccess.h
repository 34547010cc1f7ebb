#pragma once
// What the file functions share: the names programs pass, resolved onto the drives, and
// the files behind the current process's handles.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/dos/FileTable.h"
#include "host/dos/Kernel.h"
#include "host/drives/Drives.h"

namespace rts86::host {

// The ASCIIZ text at segment:offset; nullopt when no NUL comes within MAX_DOS_PATH + 1
// bytes.
std::optional<std::string> readAsciiz(AddressSpace& memory, uint16_t segment, uint16_t offset);

// A program's name, resolved: its drive, its DOS path and where it is on the host (for
// a device, only the path and the device).
struct NamedFile {
  DosPath path;
  Drive* drive = nullptr;
  HostLocation where;
};
std::variant<NamedFile, DosError> locateName(Kernel& kernel, uint16_t segment, uint16_t offset,
                                             bool wildcards = false);
// The same for a path given as text.
std::variant<NamedFile, DosError> locatePath(Kernel& kernel, std::string_view text,
                                             bool wildcards = false);

// The open file behind the current process's `handle`, with its table index.
struct HandleFile {
  OpenFile* file = nullptr;
  uint8_t index = 0;
};
std::optional<HandleFile> fileOfCurrentHandle(Kernel& kernel, uint16_t handle);

// The open file of a device.
OpenFile deviceFile(DosDevice device);

// Enters `file` in the file table and gives it a handle of the current process: the
// handle, or tooManyOpenFiles when either table is full (the file is then closed).
std::variant<uint16_t, DosError> giveHandle(Kernel& kernel, OpenFile file);

// Opens a host file of a drive for 3Dh, 3Ch, 5Bh and 6Ch. `flags` are open(2)'s; a
// folder or anything but a plain file is refused (accessDenied).
std::variant<int, DosError> openDiskFile(const Drive& drive, const std::string& hostPath, int flags,
                                         bool readOnlyAttribute = false);
// The open file of a disk file opened with `mode` on drive `drive`.
OpenFile diskFile(int fd, uint8_t mode, uint8_t drive);

}  // namespace rts86::host
