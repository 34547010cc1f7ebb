#pragma once
// The settings DOS keeps for the system functions: the programs' view of the clock, the
// Ctrl-C check, the verify flag, the switch character, the allocation strategy, and the
// extended error of the last call that failed.

#include <cstdint>

#include "host/dos/DosError.h"
#include "host/dos/MemoryArena.h"

namespace rts86::host {

// The version DOS reports (30h, 33h AL = 06h).
constexpr uint8_t DOS_VERSION_MAJOR = 5;
constexpr uint8_t DOS_VERSION_MINOR = 0;

struct ExtendedError {
  DosError code = DosError::none;
  uint8_t errorClass = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};

struct SystemState {
  // What setting the date (2Bh) and the time (2Dh) added to the host's clock, in
  // hundredths of a second; the host clock itself never changes.
  int64_t clockOffsetHundredths = 0;
  bool breakChecking = false;  // 33h: Ctrl-C checked on every call, not only console ones
  bool verify = false;         // 2Eh, 54h
  uint8_t switchCharacter = '/';
  uint16_t allocationStrategy = 0;  // 58h: 0 first fit, 1 best fit, 2 last fit
  ExtendedError lastError;
};

// The arena's way of choosing of a 58h strategy (its upper-memory bits aside).
FitStrategy fitStrategy(uint16_t allocationStrategy);

// The class, suggested action and locus that 59h gives with `code`.
ExtendedError extendedErrorOf(DosError code);

}  // namespace rts86::host
