#include "cli/ProgramArguments.h"

#include "host/console/Cp437.h"
#include "host/dos/ProgramSegmentPrefix.h"

namespace rts86::cli {

DosArguments dosArguments(const ProgramRequest& request) {
  DosArguments dos;
  for (const std::string& arg : request.args) {
    if (arg.find('\r') != std::string::npos) {
      dos.error = request.program + ": argument '" + arg +
                  "' holds a carriage return, which ends the command tail";
      return dos;
    }
    host::DosText text = host::dosBytesOfUtf8(arg);
    if (text.missing) {
      dos.error =
          request.program + ": argument '" + arg + "': code page 437 has no " + *text.missing;
      return dos;
    }
    dos.args.push_back(std::move(text.bytes));
  }
  const size_t length = host::commandTail(dos.args).size();
  if (length > host::psp::MAX_TAIL) {
    dos.error = request.program + ": command tail too long (" + std::to_string(length) +
                " characters, at most " + std::to_string(host::psp::MAX_TAIL) + ")";
  }
  return dos;
}

}  // namespace rts86::cli
