#include "host/console/StopKeyWatch.h"

#include <algorithm>

namespace rts86::host {

bool StopKeyWatch::see(DosKey key, Clock::time_point when) {
  if (key.extended) return true;
  if (key.code == KEY_CTRL_BACKSLASH) {
    stopRequested_ = true;
    return false;
  }
  if (key.code != KEY_CTRL_C) return true;
  if (breakCount_ == BREAKS_TO_STOP) {
    std::shift_left(breaks_.begin(), breaks_.end(), 1);
    --breakCount_;
  }
  breaks_[breakCount_++] = when;
  if (breakCount_ == BREAKS_TO_STOP && when - breaks_[0] <= BREAK_WINDOW) stopRequested_ = true;
  return true;
}

}  // namespace rts86::host
