#include "host/drives/BeneathOpen.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace rts86::host {
namespace {

int openWithOpenat2(int rootFd, const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != EINTR && errno != EAGAIN) return -errno;
  }
}

// One component at a time from the folder, no link followed: a link anywhere fails as
// ELOOP, which the drives take for a missing name.
int openByWalk(int rootFd, std::string_view relative, int flags, mode_t mode) {
  int dir = ::openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -errno;
  while (!relative.empty()) {
    const size_t slash = relative.find('/');
    const std::string component(relative.substr(0, slash));
    relative = slash == std::string_view::npos ? std::string_view{} : relative.substr(slash + 1);
    if (component.empty() || component == "." || component == "..") {
      ::close(dir);
      return -EXDEV;
    }
    const bool last = relative.empty();
    const int next =
        last ? ::openat(dir, component.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
             : ::openat(dir, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(dir);
    if (next < 0) return -error;
    if (last) {
      // O_PATH with O_NOFOLLOW opens a link itself rather than failing.
      struct stat st {};
      if (::fstat(next, &st) != 0 || S_ISLNK(st.st_mode)) {
        ::close(next);
        return -ELOOP;
      }
      return next;
    }
    dir = next;
  }
  // The folder itself.
  const int self = ::openat(dir, ".", flags | O_CLOEXEC, mode);
  const int error = errno;
  ::close(dir);
  return self >= 0 ? self : -error;
}

}  // namespace

int openBeneath(int rootFd, std::string_view relative, int flags, mode_t mode, BeneathMode how) {
  if (how == BeneathMode::automatic) {
    const int fd = openWithOpenat2(
        rootFd, relative.empty() ? std::string(".") : std::string(relative), flags, mode);
    if (fd != -ENOSYS) return fd;
  }
  return openByWalk(rootFd, relative, flags, mode);
}

}  // namespace rts86::host
