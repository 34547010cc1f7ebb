#include "cli/ProgramSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/ExitStatus.h"
#ifdef RTS86_WITH_EXAMPLES
#include "examples/EmbeddedPrograms.h"
#endif

namespace rts86::cli {
namespace {

ProgramSourceError fileError(const std::string& name, int error) {
  const int status =
      error == ENOENT || error == ENOTDIR ? exit_status::NOT_FOUND : exit_status::UNREADABLE;
  return ProgramSourceError{status, name + ": " + std::strerror(error)};
}

// No program larger than the whole memory can be loaded; reading stops there, so that a
// huge or endless file (/dev/zero) does not take all of the host's memory.
constexpr size_t MAX_PROGRAM_BYTES = size_t{1} << 20;

bool mayBeBuiltIn(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('.') == std::string::npos;
}

// Only a regular file is a program file: a FIFO would wait for a writer, a device could
// be endless or wait for input.
std::optional<ProgramSourceError> notRegular(const std::string& name, mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return fileError(name, EISDIR);
  return ProgramSourceError{exit_status::UNREADABLE, name + ": not a regular file"};
}

std::variant<host::ProgramFile, ProgramSourceError> readFile(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return fileError(name, errno);
  if (auto refused = notRegular(name, info.st_mode)) return *refused;
  // Not blocking in open(), should the file have been replaced by a FIFO since.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fileError(name, errno);
  const int statError = ::fstat(fd, &info) == 0 ? 0 : errno;
  if (statError != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    if (statError != 0) return fileError(name, statError);
    return *notRegular(name, info.st_mode);
  }
  host::ProgramFile file{name, {}};
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fileError(name, error);
    }
    file.bytes.insert(file.bytes.end(), buffer, buffer + n);
    if (file.bytes.size() > MAX_PROGRAM_BYTES) {
      ::close(fd);
      return ProgramSourceError{exit_status::UNREADABLE, name + ": too large (more than " +
                                                             std::to_string(MAX_PROGRAM_BYTES) +
                                                             " bytes, all of the memory)"};
    }
  }
  ::close(fd);
  return file;
}

}  // namespace

std::variant<host::ProgramFile, ProgramSourceError> findProgram(const std::string& name) {
  if (mayBeBuiltIn(name)) {
#ifdef RTS86_WITH_EXAMPLES
    if (const EmbeddedProgram* program = findEmbeddedProgram(name)) {
      return host::ProgramFile{name + ".exe", {program->bytes.begin(), program->bytes.end()}};
    }
#else
    if (name == "demo" && ::access(name.c_str(), F_OK) != 0) {
      return ProgramSourceError{exit_status::NOT_FOUND,
                                "demo: the example programs are not built into this rts86"};
    }
#endif
  }
  return readFile(name);
}

std::string builtInProgramNames() {
  std::string names;
#ifdef RTS86_WITH_EXAMPLES
  for (const EmbeddedProgram& program : embeddedPrograms()) {
    if (!names.empty()) names += ", ";
    names += program.name;
  }
#endif
  return names;
}

}  // namespace rts86::cli
