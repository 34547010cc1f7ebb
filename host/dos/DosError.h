#pragma once
// The DOS error codes the kernel returns in AX with CF set.

#include <cstdint>

namespace rts86::host {

enum class DosError : uint16_t {
  none = 0,
  invalidFunction = 1,
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  invalidHandle = 6,
  arenaTrashed = 7,
  insufficientMemory = 8,
  invalidBlock = 9,
  badEnvironment = 0x0A,
  badFormat = 0x0B,
  invalidAccess = 0x0C,
  invalidData = 0x0D,
  invalidDrive = 0x0F,
  removeCurrentFolder = 0x10,
  notSameDevice = 0x11,
  noMoreFiles = 0x12,
  writeFault = 0x1D,
  readFault = 0x1E,
  generalFailure = 0x1F,
  diskFull = 0x27,
  fileExists = 0x50,
};

}  // namespace rts86::host
