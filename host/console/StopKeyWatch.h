#pragma once
// The keys that stop a runaway program from the terminal: Ctrl-\ once, or Ctrl-C three
// times within a second. Ctrl-C still reaches the program (DOS delivers it as a break);
// Ctrl-\ does not.

#include <array>
#include <chrono>
#include <cstddef>

#include "host/console/DosKey.h"

namespace rts86::host {

class StopKeyWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds BREAK_WINDOW{1000};
  static constexpr size_t BREAKS_TO_STOP = 3;

  // Looks at one key from the terminal, pressed at `when`; true if it goes on to the
  // program.
  bool see(DosKey key, Clock::time_point when);
  bool stopRequested() const { return stopRequested_; }

 private:
  // The times of the latest Ctrl-C presses, oldest first.
  std::array<Clock::time_point, BREAKS_TO_STOP> breaks_{};
  size_t breakCount_ = 0;
  bool stopRequested_ = false;
};

}  // namespace rts86::host
