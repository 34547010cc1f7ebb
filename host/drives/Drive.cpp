#include "host/drives/Drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/drives/DosName.h"

namespace rts86::host {
namespace {

std::string lowerCase(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The names in a folder opened beneath the root, sorted by host name.
std::vector<std::string> readNames(int folderFd) {
  std::vector<std::string> names;
  const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string joinHostPath(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

std::unique_ptr<Drive> Drive::open(const std::string& folder, bool readOnly, std::string& error,
                                   BeneathMode how) {
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the folder " + folder + " (" + std::strerror(errno) + ")";
    return nullptr;
  }
  return std::unique_ptr<Drive>(new Drive(fd, readOnly, how));
}

Drive::~Drive() {
  ::close(root_);
}

int Drive::openHost(const std::string& path, int flags, mode_t mode) const {
  return openBeneath(root_, path, flags, mode, how_);
}

Drive::Parent Drive::openParent(const std::string& path) const {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  Parent parent;
  parent.name = slash == std::string::npos ? path : path.substr(slash + 1);
  parent.fd = openHost(folder, O_PATH | O_DIRECTORY);
  return parent;
}

std::optional<std::string> Drive::find(const std::string& folder, std::string_view dosName) const {
  const int fd = openHost(folder, O_PATH | O_DIRECTORY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> found;
  for (const std::string& name : readNames(fd)) {
    const auto visible = dosNameOfHostName(name);
    if (visible && *visible == dosName) {
      found = name;
      break;
    }
  }
  ::close(fd);
  return found;
}

std::variant<HostLocation, DosError> Drive::locate(const DosComponents& components) const {
  std::string path;
  for (size_t i = 0; i < components.size(); ++i) {
    const auto name = find(path, components[i]);
    const bool last = i + 1 == components.size();
    if (!name) {
      if (!last) return DosError::pathNotFound;
      // A folder on the way that is not one, or leads out, fails as a missing path.
      const int fd = openHost(path, O_PATH | O_DIRECTORY);
      if (fd < 0) return DosError::pathNotFound;
      ::close(fd);
      return HostLocation{joinHostPath(path, lowerCase(components[i])), false};
    }
    path = joinHostPath(path, *name);
  }
  return HostLocation{path, true};
}

std::optional<std::vector<DirectoryEntry>> Drive::list(const std::string& folder) const {
  const int fd = openHost(folder, O_PATH | O_DIRECTORY);
  if (fd < 0) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  for (const std::string& name : readNames(fd)) {
    const auto dosName = dosNameOfHostName(name);
    if (!dosName) continue;
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const DirectoryEntry& e) { return e.dosName == *dosName; })) {
      continue;  // the first host name of a DOS name is the one programs see
    }
    DirectoryEntry entry{*dosName, name, {}};
    if (::fstatat(fd, name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(entry.info.st_mode)) {
      // A link is what it leads to, if that lies beneath the folder.
      const int target = openHost(joinHostPath(folder, name), O_PATH);
      if (target < 0) continue;
      const bool ok = ::fstat(target, &entry.info) == 0;
      ::close(target);
      if (!ok) continue;
    }
    if (!S_ISREG(entry.info.st_mode) && !S_ISDIR(entry.info.st_mode)) continue;
    entries.push_back(std::move(entry));
  }
  ::close(fd);
  return entries;
}

std::optional<Drive::Space> Drive::space() const {
  struct statvfs info {};
  if (::fstatvfs(root_, &info) != 0) return std::nullopt;
  return Space{uint64_t{info.f_bavail} * info.f_frsize, uint64_t{info.f_blocks} * info.f_frsize};
}

}  // namespace rts86::host
