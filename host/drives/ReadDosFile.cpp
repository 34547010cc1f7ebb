#include "host/drives/ReadDosFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/dos/FileAccess.h"

namespace rts86::host {

ReadResult readDosFile(Kernel& kernel, std::string_view dosPath) {
  auto resolved = kernel.drives().resolve(dosPath);
  if (const auto* error = std::get_if<DosError>(&resolved)) return {{}, *error};
  const DosPath& path = std::get<DosPath>(resolved);
  if (path.device) return {{}, DosError::accessDenied};
  const Drive* drive = kernel.drives().drive(path.drive);
  auto where = drive->locate(path.components);
  if (const auto* error = std::get_if<DosError>(&where)) return {{}, *error};
  const HostLocation& location = std::get<HostLocation>(where);
  if (!location.exists) return {{}, DosError::fileNotFound};
  auto opened = openDiskFile(*drive, location.path, O_RDONLY);
  if (const auto* error = std::get_if<DosError>(&opened)) return {{}, *error};
  const int fd = std::get<int>(opened);
  ReadResult result;
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = {{}, DosError::readFault};
      break;
    }
    if (n == 0) break;
    if (result.bytes.size() + static_cast<size_t>(n) > MAX_DOS_FILE_BYTES) {
      result = {{}, DosError::insufficientMemory};
      break;
    }
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return result;
}

}  // namespace rts86::host
