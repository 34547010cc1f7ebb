#pragma once
// The DOS error codes the kernel returns in AX with CF set.

#include <cstdint>

namespace rts86::host {

enum class DosError : uint16_t {
  none = 0,
  invalidFunction = 1,
  invalidHandle = 6,
  arenaTrashed = 7,
  insufficientMemory = 8,
  invalidBlock = 9,
};

}  // namespace rts86::host
