#pragma once
// One drive: a host folder that DOS names resolve beneath. A DOS name matches the host
// entry whose name is the same ignoring case (host names that are not 8.3 names are
// invisible); a new entry takes the DOS name in lower case. Every host path is opened
// beneath the folder (see BeneathOpen.h), so a link that leads out is as missing.

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/dos/DosError.h"
#include "host/drives/BeneathOpen.h"

namespace rts86::host {

// A DOS path on a drive: its components from the root, normalized (see DosName.h).
using DosComponents = std::vector<std::string>;

struct DirectoryEntry {
  std::string dosName;   // "NAME.EXT"
  std::string hostName;  // as on the host
  struct stat info {};   // of what the entry leads to
};

// Where a DOS path is on the host: the path beneath the folder of the entry that
// matched, or of the entry to create when none did.
struct HostLocation {
  std::string path;  // "" for the root
  bool exists = false;
};

class Drive {
 public:
  // The drive of the host folder `folder`; nullptr with `error` set when it is not a
  // folder that can be opened.
  static std::unique_ptr<Drive> open(const std::string& folder, bool readOnly, std::string& error,
                                     BeneathMode how = BeneathMode::automatic);
  ~Drive();
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  bool readOnly() const { return readOnly_; }
  // The current folder, from the root; 3Bh changes it.
  const DosComponents& currentFolder() const { return current_; }
  void setCurrentFolder(DosComponents folder) { current_ = std::move(folder); }

  // Finds `components` on the host: every folder on the way must exist (else
  // pathNotFound); the last may be missing.
  std::variant<HostLocation, DosError> locate(const DosComponents& components) const;
  // The visible entries of the folder at host path `folder`, ordered by host name, one
  // for each DOS name; nullopt when it cannot be read as a folder.
  std::optional<std::vector<DirectoryEntry>> list(const std::string& folder) const;

  // open(2) of a host path beneath the folder: a descriptor or -errno.
  int openHost(const std::string& path, int flags, mode_t mode = 0) const;
  // The folder holding `path` opened as O_PATH, and the entry's last component; -errno
  // in `fd` when the folder cannot be opened.
  struct Parent {
    int fd = -1;
    std::string name;
  };
  Parent openParent(const std::string& path) const;
  // Free and total bytes of the host file system holding the folder.
  struct Space {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
  };
  std::optional<Space> space() const;

 private:
  Drive(int rootFd, bool readOnly, BeneathMode how)
      : root_(rootFd), readOnly_(readOnly), how_(how) {}
  // The host entry of DOS name `dosName` in host folder `folder`.
  std::optional<std::string> find(const std::string& folder, std::string_view dosName) const;

  int root_;
  bool readOnly_;
  BeneathMode how_;
  DosComponents current_;
};

// "a/b" + "c" -> "a/b/c".
std::string joinHostPath(const std::string& folder, std::string_view name);

}  // namespace rts86::host
