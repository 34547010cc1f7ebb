#include "host/console/QuitSignal.h"

#include <csignal>

namespace rts86::host {
namespace {

// A handler reaches no object: the flag and the action to restore are the process's.
volatile std::sig_atomic_t quitCaught = 0;
bool held = false;
struct sigaction previous {};

void onQuit(int) {
  quitCaught = 1;
}

}  // namespace

std::unique_ptr<QuitSignal> QuitSignal::catchIt() {
  struct sigaction current {};
  if (held || ::sigaction(SIGQUIT, nullptr, &current) != 0) return nullptr;
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return nullptr;
  struct sigaction action {};
  action.sa_handler = onQuit;
  sigemptyset(&action.sa_mask);
  quitCaught = 0;
  if (::sigaction(SIGQUIT, &action, &previous) != 0) return nullptr;
  held = true;
  return std::unique_ptr<QuitSignal>(new QuitSignal());
}

QuitSignal::~QuitSignal() {
  ::sigaction(SIGQUIT, &previous, nullptr);
  held = false;
}

bool QuitSignal::caught() const {
  return quitCaught != 0;
}

}  // namespace rts86::host
