// The terminal's mode comes back on every way out: a signal that ends the process (once
// the run has seen it, or at once), job control, exit(). Each case runs in a child
// process that holds the pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "host/console/Console.h"
#include "tests/console/DescriptorSupport.h"

namespace rts86::host {
namespace {

using namespace testing_support;

// Kept where the leak checker sees it: the exit() case never destroys it.
ConsoleDevice* volatile childConsole = nullptr;

class TerminalSignals : public testing::Test {
 protected:
  // Forks a child that opens a console on the terminal, tells the parent, then runs
  // `then` (by default: looks at the console as a run does until it asks to stop, and
  // ends the console). Returns once the console is open.
  void startChild(const std::function<void()>& then = [] {
    while (!childConsole->stopRequested()) ::usleep(1000);
    delete childConsole;
  }) {
    Pipe ready;
    child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);  // a job of its own that job control can stop
      ConsoleOptions options;
      options.inputFd = pty.slave;
      options.outputFd = pty.slave;
      childConsole = makeConsole(options).release();
      writeAll(ready.writeEnd, "r");
      then();
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    closeIfOpen(ready.writeEnd);
    ASSERT_EQ(readUpTo(ready.readEnd, 1, 5000), "r");
  }

  int waitForChild(int options = 0) {
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, options), child);
    return status;
  }

  void TearDown() override {
    if (child > 0 && ::waitpid(child, nullptr, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }

  Pty pty;
  const termios cooked = pty.mode();
  pid_t child = -1;
};

class EndingSignal : public TerminalSignals, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, RestoresTheTerminalAndEndsTheProcessByTheSignal) {
  startChild();
  EXPECT_TRUE(isRaw(pty.mode()));
  ::kill(child, GetParam());
  const int status = waitForChild();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// A child that saw the stop and then hangs, never ending the console, still ends by the
// second signal.
TEST_F(TerminalSignals, ASecondSignalEndsAProcessThatHangs) {
  Pipe seen;
  startChild([&seen] {
    while (!childConsole->stopRequested()) ::usleep(1000);
    writeAll(seen.writeEnd, "s");
    for (;;) ::pause();
  });
  ::kill(child, SIGTERM);
  ASSERT_EQ(readUpTo(seen.readEnd, 1, 5000), "s");
  ::kill(child, SIGTERM);
  const int status = waitForChild();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
}

TEST_F(TerminalSignals, SuspendRestoresAndResumeReentersRawMode) {
  startChild();
  ::kill(child, SIGTSTP);
  ASSERT_TRUE(WIFSTOPPED(waitForChild(WUNTRACED)));
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
  ::kill(child, SIGCONT);
  EXPECT_TRUE(becomes([&] { return isRaw(pty.mode()); }));
  ::kill(child, SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(waitForChild()));
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
}

TEST_F(TerminalSignals, CtrlZSuspendsTheReaderAndFgResumesIt) {
  startChild([] {
    while (childConsole->readKey() || !childConsole->stopRequested()) {
    }
    delete childConsole;
  });
  writeAll(pty.master, "\x1a");
  ASSERT_TRUE(becomes([&] {
    int status = 0;
    return ::waitpid(child, &status, WUNTRACED | WNOHANG) == child && WIFSTOPPED(status);
  }));
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
  ::kill(child, SIGCONT);
  EXPECT_TRUE(becomes([&] { return isRaw(pty.mode()); }));
  ::kill(child, SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(waitForChild()));
}

TEST_F(TerminalSignals, ExitWithoutDestroyingTheConsoleRestores) {
  startChild([] { std::exit(7); });
  const int status = waitForChild();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
}

TEST_F(TerminalSignals, AbortRestores) {
  startChild([] { std::abort(); });
  const int status = waitForChild();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(sameMode(pty.mode(), cooked));
}

}  // namespace
}  // namespace rts86::host
