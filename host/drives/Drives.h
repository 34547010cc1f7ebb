#pragma once
// The drives A: to Z: of a run, each a host folder or not there, and the current drive;
// and DOS paths as programs give them, resolved onto them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/dos/DosError.h"
#include "host/drives/DosName.h"
#include "host/drives/Drive.h"

namespace rts86::host {

constexpr uint8_t DRIVE_COUNT = 26;
constexpr uint8_t DRIVE_C = 2;  // 0 is A:
// The longest path a program may give, its NUL not counted.
constexpr size_t MAX_DOS_PATH = 127;
// The longest current folder, as 47h returns it without the drive and the first '\'.
constexpr size_t MAX_CURRENT_FOLDER = 63;

// A program's path made absolute on its drive: "..", "." and the current folder taken
// into account, ".." at the root staying there.
struct DosPath {
  uint8_t drive = DRIVE_C;
  DosComponents components;
  // The last component names a device (CON, NUL, ...), in whatever folder.
  std::optional<DosDevice> device;
};

class Drives {
 public:
  // Maps `letter` to the host folder; an error text when it cannot be opened.
  std::optional<std::string> map(char letter, const std::string& folder, bool readOnly,
                                 BeneathMode how = BeneathMode::automatic);

  Drive* drive(uint8_t index) const { return index < DRIVE_COUNT ? drives_[index].get() : nullptr; }
  uint8_t current() const { return current_; }
  // Makes a mapped drive current; false for one that is not there.
  bool select(uint8_t index);
  // The number of drive letters (for 0Eh): at least up to E:, as DOS's LASTDRIVE.
  uint8_t letters() const;

  // Resolves `text` (a program's ASCIIZ path, NUL excluded). pathNotFound for a drive
  // that is not there, a malformed or too long path; with `wildcards` the last component
  // may hold '*' and '?'.
  std::variant<DosPath, DosError> resolve(std::string_view text, bool wildcards = false) const;

  // The drive and DOS path of a host file that lies on a drive ("C:\DIR\NAME.EXE"), by
  // its host path; nullopt when it lies on none or is not visible there.
  std::optional<std::string> dosPathOfHostFile(const std::string& hostPath) const;

 private:
  std::array<std::unique_ptr<Drive>, DRIVE_COUNT> drives_;
  std::array<std::string, DRIVE_COUNT> folders_;  // the host folders, made absolute
  uint8_t current_ = DRIVE_C;
};

// "\DIR\NAME" of a drive's components (the root is "\").
std::string dosPathText(const DosComponents& components);

}  // namespace rts86::host
