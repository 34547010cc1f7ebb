#include "host/console/TerminalMode.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>

namespace rts86::host {

namespace {

// Signals whose default action ends the process; the terminal is restored first.
constexpr std::array ENDING_SIGNALS{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                    SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                    SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
constexpr size_t STOP_SLOT = ENDING_SIGNALS.size();
constexpr size_t CONTINUE_SLOT = STOP_SLOT + 1;
constexpr size_t SIGNAL_SLOTS = CONTINUE_SLOT + 1;

int signalOfSlot(size_t slot) {
  if (slot == STOP_SLOT) return SIGTSTP;
  if (slot == CONTINUE_SLOT) return SIGCONT;
  return ENDING_SIGNALS[slot];
}

size_t slotOfSignal(int signal) {
  size_t slot = 0;
  while (slot < SIGNAL_SLOTS && signalOfSlot(slot) != signal) ++slot;
  return slot;
}

// What the signal handlers need to put the terminal back. A handler cannot reach an
// object, so this record is the process's one; a guard fills it with the signals blocked.
struct HeldTerminal {
  int fd = -1;
  termios cooked{};
  termios raw{};
  std::array<struct sigaction, SIGNAL_SLOTS> previous{};
  std::array<bool, SIGNAL_SLOTS> installed{};
  volatile sig_atomic_t held = 0;   // a guard holds the terminal
  volatile sig_atomic_t isRaw = 0;  // raw mode is set now
  bool exitHookRegistered = false;
  // A full-screen display's texts (setScreenTexts); a length of 0 writes nothing.
  int screenFd = -1;
  char leaveScreen[SCREEN_TEXT_BYTES] = {};
  char enterScreen[SCREEN_TEXT_BYTES] = {};
  volatile sig_atomic_t leaveLength = 0;
  volatile sig_atomic_t enterLength = 0;
  volatile sig_atomic_t screenLost = 0;
};

HeldTerminal terminal;

// Both are async-signal-safe: tcsetattr, tcgetpgrp and getpgrp are.
void restoreCooked() {
  if (terminal.isRaw) {
    ::tcsetattr(terminal.fd, TCSANOW, &terminal.cooked);
    terminal.isRaw = 0;
  }
}

// Async-signal-safe: write is.
void writeScreenText(const char* text, sig_atomic_t length) {
  for (sig_atomic_t done = 0; done < length;) {
    const ssize_t n = ::write(terminal.screenFd, text + done, static_cast<size_t>(length - done));
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += static_cast<sig_atomic_t>(n);
  }
}

void giveScreenBack() {
  writeScreenText(terminal.leaveScreen, terminal.leaveLength);
}

void enterRawIfForeground() {
  if (!terminal.held) return;
  // From the background, tcsetattr would stop the process; a terminal that is not
  // the controlling one has no foreground (-1) and is ours.
  const pid_t foreground = ::tcgetpgrp(terminal.fd);
  if (foreground != -1 && foreground != ::getpgrp()) return;
  if (::tcsetattr(terminal.fd, TCSANOW, &terminal.raw) == 0) terminal.isRaw = 1;
}

void restoreAtExit() {
  giveScreenBack();
  restoreCooked();
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (size_t slot = 0; slot < SIGNAL_SLOTS; ++slot) sigaddset(&set, signalOfSlot(slot));
  return set;
}

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  giveScreenBack();
  restoreCooked();
  // The signal is blocked while this runs; on return the action it had before takes it
  // (by default: the process ends by it, as it would have without the console).
  ::sigaction(signal, &terminal.previous[slotOfSignal(signal)], nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void onTerminalStop(int) {
  const int savedErrno = errno;
  giveScreenBack();
  restoreCooked();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t mask;
  ::sigprocmask(SIG_UNBLOCK, &tstp, &mask);
  ::raise(SIGTSTP);  // the process stops here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  enterRawIfForeground();
  if (terminal.enterLength > 0) {
    writeScreenText(terminal.enterScreen, terminal.enterLength);
    terminal.screenLost = 1;
  }
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  enterRawIfForeground();
  errno = savedErrno;
}

void installHandlers() {
  for (size_t slot = 0; slot < SIGNAL_SLOTS; ++slot) {
    const int signal = signalOfSlot(slot);
    struct sigaction& previous = terminal.previous[slot];
    ::sigaction(signal, nullptr, &previous);
    // An ignored signal stays ignored (nohup, a shell without job control).
    terminal.installed[slot] = previous.sa_handler != SIG_IGN || (previous.sa_flags & SA_SIGINFO);
    if (!terminal.installed[slot]) continue;
    struct sigaction action {};
    action.sa_handler = slot == STOP_SLOT       ? onTerminalStop
                        : slot == CONTINUE_SLOT ? onContinue
                                                : onEndingSignal;
    action.sa_mask = handledSignals();
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

void uninstallHandlers() {
  for (size_t slot = 0; slot < SIGNAL_SLOTS; ++slot) {
    if (terminal.installed[slot])
      ::sigaction(signalOfSlot(slot), &terminal.previous[slot], nullptr);
    terminal.installed[slot] = false;
  }
}

// Blocks the handled signals for its lifetime, so that no handler sees the record half
// written.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    const sigset_t set = handledSignals();
    ::sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

termios rawModeOf(termios mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

std::unique_ptr<TerminalMode> TerminalMode::enterRaw(int fd) {
  if (!::isatty(fd) || terminal.held) return nullptr;
  termios cooked{};
  if (::tcgetattr(fd, &cooked) != 0) return nullptr;
  const SignalsBlocked blocked;
  terminal.fd = fd;
  terminal.cooked = cooked;
  terminal.raw = rawModeOf(cooked);
  if (!terminal.exitHookRegistered) {
    std::atexit(restoreAtExit);
    terminal.exitHookRegistered = true;
  }
  terminal.held = 1;
  installHandlers();
  enterRawIfForeground();
  return std::unique_ptr<TerminalMode>(new TerminalMode());
}

TerminalMode::~TerminalMode() {
  const SignalsBlocked blocked;
  restoreCooked();
  terminal.held = 0;
  uninstallHandlers();
}

void setScreenTexts(int fd, std::string_view leave, std::string_view enter) {
  const SignalsBlocked blocked;
  terminal.leaveLength = 0;
  terminal.enterLength = 0;
  if (leave.size() > SCREEN_TEXT_BYTES || enter.size() > SCREEN_TEXT_BYTES) return;
  terminal.screenFd = fd;
  leave.copy(terminal.leaveScreen, leave.size());
  enter.copy(terminal.enterScreen, enter.size());
  terminal.leaveLength = static_cast<sig_atomic_t>(leave.size());
  terminal.enterLength = static_cast<sig_atomic_t>(enter.size());
}

bool takeScreenLost() {
  const SignalsBlocked blocked;
  const bool lost = terminal.screenLost != 0;
  terminal.screenLost = 0;
  return lost;
}

void suspendJob() {
  ::kill(0, SIGTSTP);
}

}  // namespace rts86::host
