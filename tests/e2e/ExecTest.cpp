// A program running another (DOS function 4Bh) through the rts86 command: a C program
// compiled by another compiler runs a child found on drive C: and reads how it ended.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Rts86Process.h"

namespace rts86::e2e {
namespace {

TEST(ExecTest, AParentRunsAChildFromItsDriveAndReadsItsReturnCode) {
  struct Case {
    std::string child;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {"child.com", "child: from C\r\nended: 0007\r\n", 7},
      {"C:\\CHILD.COM", "child: from C\r\nended: 0007\r\n", 7},
      {"nothere.com", "not run: error 2\r\n", 1},
      {"\\nodir\\child.com", "not run: error 3\r\n", 1},
  };
  for (const Case& c : cases) {
    const ProcessResult result =
        runProcess(RTS86_COMMAND, {"--drive", "C=" + std::string(E2E_PROGRAMS),
                                   std::string(E2E_PROGRAMS) + "/runchild.com", c.child});
    EXPECT_EQ(result.output, c.output) << c.child << ": " << result.errors;
    EXPECT_EQ(result.status, c.status) << c.child;
  }
}

}  // namespace
}  // namespace rts86::e2e
