#pragma once
// The terminal's raw mode while a program runs, and its restoration on every way out:
// the guard's destruction, exit(), and the signals that end the process (it is restored,
// then the signal takes its course as before). Job control: SIGTSTP restores the mode
// and stops the process; SIGCONT enters raw mode again once the process is in the
// foreground. Raw mode turns the keys' signals off, so the key reader does for Ctrl-Z
// what a cooked terminal would (suspendJob).

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace rts86::host {

class TerminalMode {
 public:
  // Puts the terminal on fd in raw mode until the guard is destroyed (from the background,
  // only once the process is brought to the foreground). nullptr if fd is no terminal or
  // another guard holds a terminal: the signal handlers know one terminal.
  static std::unique_ptr<TerminalMode> enterRaw(int fd);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

 private:
  TerminalMode() = default;
};

// A full-screen display on the terminal: `leave` gives the user's screen back, `enter`
// takes it again. They are written to fd (at most SCREEN_TEXT_BYTES each) on the ways
// out that restore the mode (exit, the ending signals) and when the job is stopped and
// continued; nothing is written once they are set empty. Not to be called from a signal
// handler.
inline constexpr size_t SCREEN_TEXT_BYTES = 64;
void setScreenTexts(int fd, std::string_view leave, std::string_view enter);
// Whether the job was continued since the last call (the screen needs drawing anew).
bool takeScreenLost();

// What Ctrl-Z does on a cooked terminal: stops this process's job with SIGTSTP (whose
// handler restores the terminal first); nothing if the job cannot be stopped.
void suspendJob();

// The raw mode made from a terminal's mode: no echo, no line editing, no signals from
// keys, no flow control, no CR and LF translation either way, 8-bit bytes, and a read
// returns as soon as one byte is there.
termios rawModeOf(termios mode);

}  // namespace rts86::host
