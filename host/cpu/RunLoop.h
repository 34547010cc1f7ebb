#pragma once
// The run loop: instructions one after another until a stop, a halt or the budget.

#include <cstdint>

#include "host/cpu/CpuCore.h"

namespace rts86::host {

RunResult runInstructions(CpuCore& c, uint64_t maxInstructions);

}  // namespace rts86::host
