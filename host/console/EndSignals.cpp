#include "host/console/EndSignals.h"

#include <array>
#include <cerrno>

namespace rts86::host {
namespace {

constexpr std::array HANDLED{SIGTERM, SIGINT, SIGHUP};

// A handler reaches no object: the caught signal and the actions to restore are the
// process's.
volatile std::sig_atomic_t caughtSignal = 0;
bool held = false;
std::array<struct sigaction, HANDLED.size()> previous{};
std::array<bool, HANDLED.size()> installed{};

sigset_t handledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : HANDLED) sigaddset(&set, signal);
  return set;
}

// Async-signal-safe: sigaction is.
void restorePrevious() {
  for (size_t i = 0; i < HANDLED.size(); ++i) {
    if (installed[i]) ::sigaction(HANDLED[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

void onEndSignal(int signal) {
  const int savedErrno = errno;
  if (caughtSignal == 0) caughtSignal = signal;
  restorePrevious();  // the next one takes its course at once
  errno = savedErrno;
}

}  // namespace

std::unique_ptr<EndSignals> EndSignals::catchThem() {
  if (held) return nullptr;
  const sigset_t set = handledSet();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &set, &before);
  caughtSignal = 0;
  for (size_t i = 0; i < HANDLED.size(); ++i) {
    if (::sigaction(HANDLED[i], nullptr, &previous[i]) != 0) continue;
    if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_mask = set;
    // No SA_RESTART: a write that waits for a reader, or a wait for a key, returns.
    installed[i] = ::sigaction(HANDLED[i], &action, nullptr) == 0;
  }
  held = true;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return std::unique_ptr<EndSignals>(new EndSignals());
}

EndSignals::~EndSignals() {
  const sigset_t set = handledSet();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &set, &before);
  restorePrevious();
  held = false;
  const int signal = caughtSignal;
  caughtSignal = 0;
  if (signal != 0) ::raise(signal);  // delivered as the mask comes back
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

int EndSignals::caught() const {
  return caughtSignal;
}

}  // namespace rts86::host
