#pragma once
// The program's console output on a file descriptor, buffered. On a terminal the bytes
// 80h and up are shown as their code page 437 characters; anywhere else every byte goes
// out exactly as written.

#include <cstddef>
#include <cstdint>
#include <string>

namespace rts86::host {

class ConsoleOutput {
 public:
  static constexpr size_t BUFFER_BYTES = 4096;

  // cp437: translate 80h-FFh to UTF-8 (for a terminal).
  ConsoleOutput(int fd, bool cp437);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  void put(uint8_t byte);
  // Writes out what is buffered. A descriptor that fails (a closed pipe) gets nothing
  // more; the run goes on.
  void flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool cp437_;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace rts86::host
