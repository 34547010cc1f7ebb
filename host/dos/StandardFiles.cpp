#include "host/dos/StandardFiles.h"

namespace rts86::host {

void setUpStandardFiles(FileTable& files, const StandardStreams& streams) {
  OpenFile input{.kind = FileKind::console, .deviceInfo = device_info::CONSOLE};
  if (streams.inputFd) {
    input = OpenFile{.kind = FileKind::hostInput,
                     .fd = *streams.inputFd,
                     .mode = open_mode::READ,
                     .deviceInfo = REDIRECTED_FILE_INFO};
  }
  OpenFile output{.kind = FileKind::console,
                  .deviceInfo = streams.outputIsFile ? REDIRECTED_FILE_INFO : device_info::CONSOLE};
  OpenFile error{.kind = FileKind::console, .deviceInfo = device_info::CONSOLE};
  if (streams.errorFd) {
    error =
        OpenFile{.kind = FileKind::hostOutput,
                 .fd = *streams.errorFd,
                 .mode = open_mode::WRITE,
                 .deviceInfo = streams.errorIsFile ? REDIRECTED_FILE_INFO : device_info::CONSOLE};
  }
  files.setStandard(0, input);
  files.setStandard(1, output);
  files.setStandard(2, error);
  files.setStandard(3, OpenFile{.kind = FileKind::nul, .deviceInfo = device_info::AUX});
  files.setStandard(4, OpenFile{.kind = FileKind::nul, .deviceInfo = device_info::PRN});
}

}  // namespace rts86::host
