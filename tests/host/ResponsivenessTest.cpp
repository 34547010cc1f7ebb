// Programs that keep the CPU busy in long instructions or long DOS calls: their output
// shows while they run, and the stop asked for (Ctrl-\ at the terminal, SIGQUIT when
// stdin is not the terminal) ends the run soon, measured in what is written after it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::string program(const std::string& name) {
  return std::string(RTS86_HOST_TEST_PROGRAMS) + "/" + name;
}

// How the stop is asked for.
enum class Stop { quitSignal, ctrlBackslash, threeCtrlC };

// rts86 running one program: stdout on a pipe, or stdin and stdout on a pseudo-terminal;
// stderr on a pipe.
class Rts86Run {
 public:
  Rts86Run(const std::string& path, bool atTerminal) {
    int errPipe[2];
    EXPECT_EQ(::pipe(errPipe), 0);
    int slave = -1;
    if (atTerminal) {
      EXPECT_EQ(::openpty(&out_, &slave, nullptr, nullptr, nullptr), 0);
    } else {
      int outPipe[2];
      EXPECT_EQ(::pipe(outPipe), 0);
      out_ = outPipe[0];
      slave = outPipe[1];
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      const int in = atTerminal ? slave : ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(slave, 1);
      ::dup2(errPipe[1], 2);
      ::execl(RTS86_COMMAND, RTS86_COMMAND, path.c_str(), static_cast<char*>(nullptr));
      ::_exit(250);
    }
    ::close(slave);
    ::close(errPipe[1]);
    err_ = errPipe[0];
  }
  ~Rts86Run() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }
  Rts86Run(const Rts86Run&) = delete;
  Rts86Run& operator=(const Rts86Run&) = delete;

  // Reads stdout until it holds `text` and at least `bytes` bytes; false when it ends
  // first, or nothing comes for five seconds.
  bool readUntil(const std::string& text, size_t bytes) {
    while (seen_.find(text) == std::string::npos || total_ < bytes) {
      if (!readSome()) return false;
    }
    return true;
  }

  void stop(Stop how) {
    if (how == Stop::quitSignal) {
      ::kill(pid_, SIGQUIT);
    } else {
      const std::string keys = how == Stop::ctrlBackslash ? "\x1c" : "\x03\x03\x03";
      EXPECT_EQ(::write(out_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    stoppedAt_ = total_;
  }

  // Reads stdout to its end and waits for rts86; its exit status, -1 if a signal ended it.
  int finish() {
    while (readSome()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  size_t bytesAfterStop() const { return total_ - stoppedAt_; }
  std::string errors() const {
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  // Keeps the first bytes of stdout, counts the rest.
  bool readSome() {
    pollfd readable{out_, POLLIN, 0};
    if (::poll(&readable, 1, 5000) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;  // at a terminal: EIO once rts86 is gone
    if (seen_.size() < 64) seen_.append(buffer, static_cast<size_t>(n));
    total_ += static_cast<size_t>(n);
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string seen_;
  size_t total_ = 0;
  size_t stoppedAt_ = 0;
};

struct Case {
  const char* name;
  const char* program;
  bool atTerminal;
  Stop stop;
  size_t runningBytes;  // what it writes before it is stopped
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Responsiveness : public testing::TestWithParam<Case> {};

// Each program writes "hello" first; dollarless.com then writes 64 KiB a DOS call. After
// the stop, no more than a few of its calls' worth may come.
TEST_P(Responsiveness, OutputShowsAndTheStopEndsTheRunSoon) {
  const Case& c = GetParam();
  const std::string path = program(c.program);
  Rts86Run run(path, c.atTerminal);
  ASSERT_TRUE(run.readUntil("hello\r\n", c.runningBytes));
  run.stop(c.stop);
  EXPECT_EQ(run.finish(), 130);
  EXPECT_LT(run.bytesAfterStop(), size_t{4} << 20);
  EXPECT_EQ(run.errors(), "rts86: " + path + ": stopped from the terminal\n");
}

constexpr size_t SOME_TEXT = size_t{256} << 10;

const Case kCases[] = {
    {"RepeatedMoveBySignal", "repcopy.com", false, Stop::quitSignal, 0},
    {"RepeatedMoveAtTheTerminal", "repcopy.com", true, Stop::ctrlBackslash, 0},
    {"RepeatedMoveByCtrlC", "repcopy.com", true, Stop::threeCtrlC, 0},
    {"PrefixesBySignal", "prefixes.com", false, Stop::quitSignal, 0},
    {"PrefixesAtTheTerminal", "prefixes.com", true, Stop::ctrlBackslash, 0},
    {"LongDosTextsBySignal", "dollarless.com", false, Stop::quitSignal, SOME_TEXT},
    {"LongDosTextsAtTheTerminal", "dollarless.com", true, Stop::ctrlBackslash, SOME_TEXT},
};

INSTANTIATE_TEST_SUITE_P(Programs, Responsiveness, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
