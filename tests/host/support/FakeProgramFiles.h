#pragma once
// Program files for 4Bh without drives: a table of DOS names (in capitals, on C:) and
// their bytes; any other name is not found. Only drive C: exists.

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos/ProgramFileSource.h"

namespace rts86::host::testing {

class FakeProgramFiles final : public ProgramFileSource {
 public:
  void add(const std::string& name, std::vector<uint8_t> bytes) { files_[name] = std::move(bytes); }

  ProgramFileBytes readProgramFile(std::string_view dosPath) override {
    std::string name;
    for (char c : dosPath) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.rfind("C:\\", 0) == 0) name.erase(0, 3);
    const auto found = files_.find(name);
    if (found == files_.end()) return DosError::fileNotFound;
    return FoundProgramFile{"C:\\" + name, found->second};
  }
  bool driveExists(uint8_t drive) const override { return drive == DRIVE_C_NUMBER; }

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};

}  // namespace rts86::host::testing
