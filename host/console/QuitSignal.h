#pragma once
// Ctrl-\ at a terminal that the console does not read (its input is a pipe or a file)
// reaches rts86 as SIGQUIT, whose default action dumps core and ends with status 131,
// one of rts86's own. While a guard lives, SIGQUIT is the stop key instead: its handler
// only sets a flag, which the console reads.

#include <memory>

namespace rts86::host {

class QuitSignal {
 public:
  // nullptr when SIGQUIT is ignored (it stays so) or another guard holds it.
  static std::unique_ptr<QuitSignal> catchIt();
  ~QuitSignal();  // SIGQUIT gets its action from before back
  QuitSignal(const QuitSignal&) = delete;
  QuitSignal& operator=(const QuitSignal&) = delete;

  // Whether SIGQUIT came since the guard was made.
  bool caught() const;

 private:
  QuitSignal() = default;
};

}  // namespace rts86::host
