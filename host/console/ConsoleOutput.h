#pragma once
// The program's console output on a file descriptor, buffered. On a terminal the bytes
// 80h and up are shown as their code page 437 characters; anywhere else every byte goes
// out exactly as written.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/console/EndSignals.h"

namespace rts86::host {

class ConsoleOutput {
 public:
  static constexpr size_t BUFFER_BYTES = 4096;

  // terminal: translate 80h-FFh to UTF-8, and keep track of escape sequences.
  ConsoleOutput(int fd, bool terminal);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Once `signals` has caught one (rts86 is to end by it), a flush waits for the
  // descriptor no more than a moment: a reader that takes nothing cannot hold rts86.
  void giveUpWhenEnding(const EndSignals* signals) { ending_ = signals; }

  void put(uint8_t byte);
  // Writes out what is buffered. A descriptor that fails (a closed pipe, a full disk)
  // gets nothing more; error() tells why.
  void flush();
  // The output's end: on a terminal an escape sequence the program left open is
  // cancelled (CAN), so that the terminal does not take what follows into it; then the
  // buffer is written out.
  void close();
  bool failed() const { return error_ != 0; }
  // The errno of the failed write; 0 while none failed.
  int error() const { return error_; }

 private:
  // Where the terminal's parser stands after the bytes so far (ECMA-48 in brief).
  enum class Escape : uint8_t { none, escape, controlSequence, controlString, stringEscape };
  void track(uint8_t byte);

  // Writes what the descriptor takes now, or within a moment; false if it takes nothing.
  bool writeWhileEnding(size_t& done);

  int fd_;
  bool terminal_;
  const EndSignals* ending_ = nullptr;
  int error_ = 0;
  Escape escape_ = Escape::none;
  std::string buffer_;
};

}  // namespace rts86::host
