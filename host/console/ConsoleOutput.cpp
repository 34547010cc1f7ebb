#include "host/console/ConsoleOutput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/console/Cp437.h"

namespace rts86::host {

ConsoleOutput::ConsoleOutput(int fd, bool cp437) : fd_(fd), cp437_(cp437) {
  buffer_.reserve(BUFFER_BYTES + 4);
}

void ConsoleOutput::put(uint8_t byte) {
  if (cp437_) {
    appendCp437AsUtf8(byte, buffer_);
  } else {
    buffer_.push_back(static_cast<char>(byte));
  }
  if (buffer_.size() >= BUFFER_BYTES) flush();
}

void ConsoleOutput::flush() {
  size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // A descriptor someone made non-blocking: wait until it takes more.
      pollfd writable{fd_, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      failed_ = true;
    }
  }
  buffer_.clear();
}

}  // namespace rts86::host
