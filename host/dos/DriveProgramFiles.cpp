#include "host/dos/DriveProgramFiles.h"

#include <string>

#include "host/drives/ReadDosFile.h"

namespace rts86::host {

ProgramFileBytes DriveProgramFiles::readProgramFile(std::string_view dosPath) {
  const auto resolved = kernel_.drives().resolve(dosPath);
  if (const auto* error = std::get_if<DosError>(&resolved)) return *error;
  const DosPath& path = std::get<DosPath>(resolved);
  ReadResult read = readDosFile(kernel_, dosPath);
  if (read.error != DosError::none) return read.error;
  std::string fullPath(1, static_cast<char>('A' + path.drive));
  fullPath += ':';
  fullPath += dosPathText(path.components);
  return FoundProgramFile{std::move(fullPath), std::move(read.bytes)};
}

bool DriveProgramFiles::driveExists(uint8_t drive) const {
  return drive >= 1 && kernel_.drives().drive(static_cast<uint8_t>(drive - 1)) != nullptr;
}

}  // namespace rts86::host
