#pragma once
// The program files of 4Bh as the drives hold them: the path resolved on its drive (the
// current folder, "..", the full name for the child's environment), the file read whole.

#include "host/dos/Kernel.h"
#include "host/dos/ProgramFileSource.h"

namespace rts86::host {

class DriveProgramFiles final : public ProgramFileSource {
 public:
  explicit DriveProgramFiles(Kernel& kernel) : kernel_(kernel) {}
  ProgramFileBytes readProgramFile(std::string_view dosPath) override;
  bool driveExists(uint8_t drive) const override;

 private:
  Kernel& kernel_;
};

}  // namespace rts86::host
