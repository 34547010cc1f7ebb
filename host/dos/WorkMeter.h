#pragma once
// Work the kernel does for a program beyond its instructions: bytes moved to and from
// files and devices. The run loop counts it, so that calls that each move 64 KiB cannot
// keep it from looking up for long.

#include <cstdint>

namespace rts86::host {

class WorkMeter {
 public:
  virtual ~WorkMeter() = default;
  virtual void charge(uint32_t bytes) = 0;
};

}  // namespace rts86::host
