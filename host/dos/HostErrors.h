#pragma once
// The DOS error a failing host call gives the program.

#include "host/dos/DosError.h"

namespace rts86::host {

// The error for errno `error`; `missing` for a name that is not there (fileNotFound or
// pathNotFound, as the call has it).
DosError dosErrorOf(int error, DosError missing);

}  // namespace rts86::host
