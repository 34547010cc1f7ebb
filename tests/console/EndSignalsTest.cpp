// SIGTERM, SIGINT and SIGHUP end rts86 by the signal, but only once the output the
// program has written is out: the console reports a stop, and its end raises the signal
// again. Each case runs in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <memory>
#include <string>

#include "host/console/Console.h"
#include "tests/console/DescriptorSupport.h"

namespace rts86::host {
namespace {

using namespace testing_support;

class EndSignalsTest : public testing::TestWithParam<int> {};

std::unique_ptr<ConsoleDevice> consoleOn(int inputFd, int outputFd) {
  ConsoleOptions options;
  options.inputFd = inputFd;
  options.outputFd = outputFd;
  return makeConsole(options);
}

// Written, not flushed, when the signal comes: it is out before the process ends.
TEST_P(EndSignalsTest, OutputWaitingInTheBufferIsWrittenFirst) {
  Pipe in;
  Pipe out;
  const pid_t child = ::fork();
  if (child == 0) {
    std::unique_ptr<ConsoleDevice> console = consoleOn(in.readEnd, out.writeEnd);
    for (const char c : std::string("hello")) console->write(static_cast<uint8_t>(c));
    ::raise(GetParam());
    const bool stopped = console->stopRequested();
    console.reset();
    ::_exit(stopped ? 0 : 1);  // not reached when the signal ends it
  }
  closeIfOpen(out.writeEnd);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_EQ(readUpTo(out.readEnd, 100), "hello");
}

// A console that waits for a key stops waiting.
TEST_P(EndSignalsTest, EndsAWaitForAKey) {
  Pipe in;
  Pipe ready;
  const pid_t child = ::fork();
  if (child == 0) {
    std::unique_ptr<ConsoleDevice> console = consoleOn(in.readEnd, -1);
    writeAll(ready.writeEnd, "r");
    const bool stopped = !console->readKey() && console->stopRequested();
    console.reset();
    ::_exit(stopped ? 0 : 1);
  }
  closeIfOpen(ready.writeEnd);
  ASSERT_EQ(readUpTo(ready.readEnd, 1, 5000), "r");
  ::kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
}

// Output that a reader never takes does not hold rts86: the flush gives up after a
// moment, and the signal ends the process.
TEST_P(EndSignalsTest, AReaderThatTakesNothingDoesNotHoldTheEnd) {
  Pipe in;
  Pipe out;
  const pid_t child = ::fork();
  if (child == 0) {
    closeIfOpen(out.readEnd);
    std::unique_ptr<ConsoleDevice> console = consoleOn(in.readEnd, out.writeEnd);
    // As a run: it waits in a write once the pipe is full, and looks now and then.
    while (!console->stopRequested()) console->write('x');
    console.reset();
    ::_exit(1);
  }
  // Full: the child waits in its write, so what the pipe holds stays as it is.
  int last = -1;
  int unchanged = 0;
  const auto full = [&] {
    int bytes = 0;
    if (::ioctl(out.readEnd, FIONREAD, &bytes) != 0) return false;
    unchanged = bytes > 0 && bytes == last ? unchanged + 1 : 0;
    last = bytes;
    return unchanged >= 20;
  };
  if (!becomes(full)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    FAIL() << "the pipe did not fill";
  }
  ::kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
}  // namespace rts86::host
