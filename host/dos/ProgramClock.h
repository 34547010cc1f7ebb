#pragma once
// The clock as programs see it: the host's local time moved by an offset that setting
// the date or the time (2Bh, 2Dh) changes, so that the host's clock is never set.

#include <cstdint>

#include "host/dos/Kernel.h"

namespace rts86::host {

// `time` moved by `hundredths` (either way), its weekday computed again.
LocalTime shiftedTime(const LocalTime& time, int64_t hundredths);

// How far `to` lies after `from`, in hundredths of a second (negative when before).
int64_t hundredthsBetween(const LocalTime& from, const LocalTime& to);

// A date that 2Bh accepts: 1980 to 2099, a day the month has.
bool validDosDate(uint16_t year, uint8_t month, uint8_t day);

}  // namespace rts86::host
