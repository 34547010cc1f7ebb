// Ctrl-\ at a terminal that is not the console's input (stdin a pipe or a file) comes as
// SIGQUIT. The console takes it as the stop key: the run ends as stopped from the
// terminal, not by the signal, whose core dump and status (131) would say otherwise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <functional>
#include <memory>

#include "host/console/Console.h"
#include "tests/console/DescriptorSupport.h"

namespace rts86::host {
namespace {

using namespace testing_support;

std::unique_ptr<ConsoleDevice> consoleOn(int inputFd) {
  ConsoleOptions options;
  options.inputFd = inputFd;
  options.outputFd = -1;
  return makeConsole(options);
}

// Runs `body` on a console reading `in` in a child process, sends it SIGQUIT once the
// console is open, and returns the child's wait status.
int quitChild(Pipe& in, const std::function<int(ConsoleDevice&)>& body) {
  Pipe ready;
  const pid_t child = ::fork();
  if (child == 0) {
    const auto console = consoleOn(in.readEnd);
    writeAll(ready.writeEnd, "r");
    ::_exit(body(*console));
  }
  closeIfOpen(ready.writeEnd);
  EXPECT_EQ(readUpTo(ready.readEnd, 1, 5000), "r");
  ::kill(child, SIGQUIT);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

TEST(QuitSignal, StopsAConsoleThatWaitsForAKey) {
  Pipe in;
  const int status = quitChild(in, [](ConsoleDevice& console) {
    return !console.readKey() && console.stopRequested() ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(QuitSignal, StopsARunThatReadsNoKeys) {
  Pipe in;
  const int status = quitChild(in, [](ConsoleDevice& console) {
    while (!console.stopRequested()) {
    }
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(QuitSignal, ItsActionComesBackAndAnIgnoredOneStaysIgnored) {
  Pipe in;
  struct sigaction before {};
  ::sigaction(SIGQUIT, nullptr, &before);
  {
    const auto console = consoleOn(in.readEnd);
    struct sigaction during {};
    ::sigaction(SIGQUIT, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  ::sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGQUIT, &ignore, nullptr);
  {
    const auto console = consoleOn(in.readEnd);
    struct sigaction during {};
    ::sigaction(SIGQUIT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
  }
  ::sigaction(SIGQUIT, &before, nullptr);
}

}  // namespace
}  // namespace rts86::host
