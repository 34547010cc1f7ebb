#pragma once
// Pipes and pseudo-terminals for the console's tests, closed when they go.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace rts86::host::testing_support {

inline void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

inline void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads until `count` bytes came or nothing more comes for a while.
inline std::string readUpTo(int fd, size_t count, int quietMs = 2000) {
  std::string out;
  char buffer[512];
  while (out.size() < count) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, quietMs) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Whether condition() becomes true within about two seconds; looks every millisecond.
template <typename Condition>
bool becomes(Condition condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;

  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      readEnd = fds[0];
      writeEnd = fds[1];
    }
  }
  ~Pipe() {
    closeIfOpen(readEnd);
    closeIfOpen(writeEnd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // What has been written and is there now, without waiting.
  std::string available() const { return readUpTo(readEnd, SIZE_MAX, 0); }
};

// A pseudo-terminal: the console gets the slave, the test plays the user on the master.
// On Linux the master reports the slave's mode.
struct Pty {
  int master = -1;
  int slave = -1;

  Pty() { ::openpty(&master, &slave, nullptr, nullptr, nullptr); }
  ~Pty() {
    closeIfOpen(slave);
    closeIfOpen(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  termios mode() const {
    termios t{};
    ::tcgetattr(master, &t);
    return t;
  }
};

inline bool isRaw(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0 &&
         (t.c_oflag & OPOST) == 0 && (t.c_cflag & CSIZE) == CS8 && t.c_cc[VMIN] == 1;
}

inline bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace rts86::host::testing_support
