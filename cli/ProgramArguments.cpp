#include "cli/ProgramArguments.h"

#include "host/dos/ProgramSegmentPrefix.h"

namespace rts86::cli {

DosArguments dosArguments(const ProgramRequest& request) {
  DosArguments dos{request.args, std::nullopt};
  const size_t length = host::commandTail(dos.args).size();
  if (length > host::psp::MAX_TAIL) {
    dos.error = request.program + ": command tail too long (" + std::to_string(length) +
                " characters, at most " + std::to_string(host::psp::MAX_TAIL) + ")";
  }
  return dos;
}

}  // namespace rts86::cli
