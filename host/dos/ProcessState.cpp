#include "host/dos/ProcessState.h"

#include "host/dos/DriveProgramFiles.h"
#include "host/dos/Kernel.h"

namespace rts86::host {

void setVariable(std::vector<std::string>& variables, const std::string& assignment) {
  const size_t nameLength = assignment.find('=') + 1;  // the name and its '='
  for (std::string& variable : variables) {
    if (variable.compare(0, nameLength, assignment, 0, nameLength) == 0) {
      variable = assignment;
      return;
    }
  }
  variables.push_back(assignment);
}

bool driveExists(const void* kernel, uint8_t drive) {
  auto& dos = *static_cast<Kernel*>(const_cast<void*>(kernel));
  if (const ProgramFileSource* files = dos.processes().files) return files->driveExists(drive);
  return DriveProgramFiles(dos).driveExists(drive);
}

std::string environmentStrings(const std::vector<std::string>& variables) {
  std::string strings;
  for (const std::string& variable : variables) {
    strings += variable;
    strings += '\0';
  }
  return strings;
}

}  // namespace rts86::host
