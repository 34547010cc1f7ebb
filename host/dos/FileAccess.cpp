#include "host/dos/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/HostErrors.h"
#include "host/dos/ProcessHandles.h"

namespace rts86::host {

std::optional<std::string> readAsciiz(AddressSpace& memory, uint16_t segment, uint16_t offset) {
  std::string text;
  for (size_t i = 0; i <= MAX_DOS_PATH; ++i) {
    const uint8_t c = memory.read8(segment, static_cast<uint16_t>(offset + i));
    if (c == 0) return text;
    text += static_cast<char>(c);
  }
  return std::nullopt;
}

std::variant<NamedFile, DosError> locateName(Kernel& kernel, uint16_t segment, uint16_t offset,
                                             bool wildcards) {
  const auto text = readAsciiz(kernel.memory(), segment, offset);
  if (!text) return DosError::pathNotFound;
  return locatePath(kernel, *text, wildcards);
}

std::variant<NamedFile, DosError> locatePath(Kernel& kernel, std::string_view text,
                                             bool wildcards) {
  auto resolved = kernel.drives().resolve(text, wildcards);
  if (const auto* error = std::get_if<DosError>(&resolved)) return *error;
  NamedFile named{std::get<DosPath>(std::move(resolved)), nullptr, {}};
  named.drive = kernel.drives().drive(named.path.drive);
  DosComponents folders = named.path.components;
  if (named.path.device) {
    // A device is in every folder that exists.
    folders.pop_back();
    auto where = named.drive->locate(folders);
    if (const auto* error = std::get_if<DosError>(&where)) return *error;
    if (!std::get<HostLocation>(where).exists) return DosError::pathNotFound;
    return named;
  }
  auto where = named.drive->locate(folders);
  if (const auto* error = std::get_if<DosError>(&where)) return *error;
  named.where = std::get<HostLocation>(where);
  return named;
}

std::optional<HandleFile> fileOfCurrentHandle(Kernel& kernel, uint16_t handle) {
  const auto index = fileOfHandle(kernel, kernel.currentProcess(), handle);
  if (!index) return std::nullopt;
  return HandleFile{kernel.files().at(*index), *index};
}

OpenFile deviceFile(DosDevice device) {
  switch (device) {
    case DosDevice::con:
      return OpenFile{.kind = FileKind::console, .deviceInfo = device_info::CONSOLE};
    case DosDevice::aux:
      return OpenFile{.kind = FileKind::nul, .deviceInfo = device_info::AUX};
    case DosDevice::prn:
      return OpenFile{.kind = FileKind::nul, .deviceInfo = device_info::PRN};
    case DosDevice::clock:
      return OpenFile{.kind = FileKind::clock, .deviceInfo = device_info::CLOCK};
    case DosDevice::nul:
      break;
  }
  return OpenFile{.kind = FileKind::nul, .deviceInfo = device_info::NUL};
}

std::variant<uint16_t, DosError> giveHandle(Kernel& kernel, OpenFile file) {
  const int fd = file.kind == FileKind::disk ? file.fd : -1;
  const auto index = kernel.files().add(std::move(file));
  if (!index) {
    if (fd >= 0) ::close(fd);
    return DosError::tooManyOpenFiles;
  }
  const auto handle = addHandle(kernel, kernel.currentProcess(), *index);
  if (!handle) {
    (void)kernel.files().release(*index);
    return DosError::tooManyOpenFiles;
  }
  return *handle;
}

std::variant<int, DosError> openDiskFile(const Drive& drive, const std::string& hostPath, int flags,
                                         bool readOnlyAttribute) {
  const mode_t mode = readOnlyAttribute ? 0444 : 0666;
  // O_NONBLOCK: a FIFO in the folder must not hang the open; it is refused below.
  const int fd = drive.openHost(hostPath, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return dosErrorOf(-fd, DosError::fileNotFound);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return DosError::accessDenied;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

OpenFile diskFile(int fd, uint8_t mode, uint8_t drive) {
  return OpenFile{.kind = FileKind::disk,
                  .fd = fd,
                  .mode = mode,
                  .deviceInfo = static_cast<uint16_t>(device_info::FILE_NOT_WRITTEN | drive)};
}

}  // namespace rts86::host
