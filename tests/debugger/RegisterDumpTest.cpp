#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/debugger/DebuggerFixture.h"

namespace rts86 {
namespace {

class RegisterDump : public testing::DebuggerFixture {
 protected:
  static std::string registerLine(uint16_t bx, uint16_t cs, uint16_t ip) {
    char text[64];
    std::snprintf(text, sizeof text, "BX=%04xH DI=1111H DS=3000H ES=%04xH CS=%04xH IP=%04xH \r\n",
                  bx, cs, cs, ip);
    return text;
  }
};

TEST_F(RegisterDump, ShowsTheStopThenTheWalkedLocation) {
  // LEAF's caller lies in another code segment, so ES and CS follow the walk.
  testing::TableBuilder far{memory, 0x2800, 0x0400};
  const uint16_t farRecord =
      far.lay({.name = "FARPROC", .lineBase = 5, .codeBase = 0x0450, .lines = {{5, 0x0450}}});
  testing::layFrame(memory, kClientSs, kLeafFrame, kSubFrame, farRecord, 0x0456, 0x2800);
  ASSERT_EQ(stopInLeaf("rtrRuz"), Leave::ended);
  EXPECT_EQ(dos.output(), location("LEAF", "+   21") + "Debug:r" +
                              registerLine(leafRecord, kClientCs, 0x0312) + "Debug:t\r\n" +
                              location("FARPROC", "+    5") + "Debug:r" +
                              registerLine(farRecord, 0x2800, 0x0456) + "Debug:RDebug:u\r\n" +
                              location("LEAF", "+   21") + "Debug:z");
}

}  // namespace
}  // namespace rts86
