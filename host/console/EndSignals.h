#pragma once
// SIGTERM, SIGINT and SIGHUP while a console lives: the first of them is caught, and the
// console reports a stop, so that the run ends at its next look and the output the
// program has written is shown. When the guard goes (after the console's last flush)
// the signal is raised again under the action it had before, so that rts86 still ends
// by it. A second such signal gets that action at once: a process that never looks
// again can still be ended.

#include <csignal>
#include <memory>

namespace rts86::host {

class EndSignals {
 public:
  // nullptr when another guard holds them. A signal that is ignored stays ignored.
  static std::unique_ptr<EndSignals> catchThem();
  // The actions from before come back; a caught signal is then raised again.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // The signal caught since the guard was made; 0 while none was.
  int caught() const;

 private:
  EndSignals() = default;
};

}  // namespace rts86::host
