#include "host/console/ConsoleOutput.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

#include "host/console/Cp437.h"

namespace rts86::host {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t CAN = 0x18;  // cancels a sequence; SUB (1Ah) does too
constexpr uint8_t SUB = 0x1A;
// After ESC: these open a string (OSC, DCS, SOS, PM, APC) that BEL or ESC \ ends.
constexpr std::string_view STRING_OPENERS = "]PX^_";

bool isFinal(uint8_t byte, uint8_t first) {
  return byte >= first && byte <= 0x7E;
}

}  // namespace

ConsoleOutput::ConsoleOutput(int fd, bool terminal) : fd_(fd), terminal_(terminal) {
  buffer_.reserve(BUFFER_BYTES + 4);
}

void ConsoleOutput::put(uint8_t byte) {
  if (terminal_) {
    track(byte);
    appendCp437AsUtf8(byte, buffer_);
  } else {
    buffer_.push_back(static_cast<char>(byte));
  }
  if (buffer_.size() >= BUFFER_BYTES) flush();
}

void ConsoleOutput::track(uint8_t byte) {
  if (byte == CAN || byte == SUB) {
    escape_ = Escape::none;
    return;
  }
  switch (escape_) {
    case Escape::none:
      if (byte == ESC) escape_ = Escape::escape;
      return;
    case Escape::stringEscape:
      if (byte == '\\') {
        escape_ = Escape::none;
        return;
      }
      [[fallthrough]];  // another ESC sequence begins
    case Escape::escape:
      if (byte == '[') {
        escape_ = Escape::controlSequence;
      } else if (STRING_OPENERS.find(static_cast<char>(byte)) != std::string_view::npos) {
        escape_ = Escape::controlString;
      } else if (byte == ESC || byte < 0x30) {
        escape_ = Escape::escape;  // intermediates, and control bytes, which it executes
      } else {
        escape_ = isFinal(byte, 0x30) ? Escape::none : Escape::escape;
      }
      return;
    case Escape::controlSequence:
      if (byte == ESC) {
        escape_ = Escape::escape;
      } else if (isFinal(byte, 0x40)) {
        escape_ = Escape::none;
      }
      return;
    case Escape::controlString:
      if (byte == BEL) {
        escape_ = Escape::none;
      } else if (byte == ESC) {
        escape_ = Escape::stringEscape;
      }
      return;
  }
}

void ConsoleOutput::close() {
  if (escape_ != Escape::none) {
    buffer_.push_back(static_cast<char>(CAN));
    escape_ = Escape::none;
  }
  flush();
}

void ConsoleOutput::flush() {
  size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    if (ending_ != nullptr && ending_->caught() != 0) {
      if (!writeWhileEnding(done)) error_ = EINTR;
      continue;
    }
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // A descriptor someone made non-blocking: wait until it takes more.
      pollfd writable{fd_, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (n == 0) {
      error_ = EIO;
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  buffer_.clear();
}

bool ConsoleOutput::writeWhileEnding(size_t& done) {
  constexpr int MOMENT_MS = 100;
  pollfd writable{fd_, POLLOUT, 0};
  if (::poll(&writable, 1, MOMENT_MS) <= 0 || !(writable.revents & POLLOUT)) return false;
  // A pipe that polls writable takes PIPE_BUF bytes without waiting.
  const size_t count = std::min<size_t>(buffer_.size() - done, PIPE_BUF);
  const ssize_t n = ::write(fd_, buffer_.data() + done, count);
  if (n <= 0) return false;
  done += static_cast<size_t>(n);
  return true;
}

}  // namespace rts86::host
