#pragma once
// The five files every program starts with, as handles 0 to 4: standard input, output
// and error, AUX and PRN (which lead nowhere, as NUL).

#include <optional>

#include "host/dos/FileTable.h"

namespace rts86::host {

// Where the standard files go on the host. By default all three are the console.
struct StandardStreams {
  // Standard input that is not a terminal: a file or pipe, read as a file.
  std::optional<int> inputFd;
  // Standard output goes through the console; whether that is a file or pipe rather
  // than a terminal (so that 4400h shows a file).
  bool outputIsFile = false;
  // Standard error written to this descriptor, as the program wrote it.
  std::optional<int> errorFd;
  bool errorIsFile = false;
};

constexpr uint8_t STANDARD_FILE_COUNT = 5;
// The device information of a standard stream that is a host file: a file on C:.
constexpr uint16_t REDIRECTED_FILE_INFO = device_info::FILE_NOT_WRITTEN | 2;

void setUpStandardFiles(FileTable& files, const StandardStreams& streams);

}  // namespace rts86::host
