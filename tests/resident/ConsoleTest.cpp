#include <gtest/gtest.h>

#include "resident/Console.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

class Console : public testing::ModuleFixture {};

TEST_F(Console, WriteTextTurnsLineFeedIntoCrLf) {
  const uint16_t ds = resident.dataSegment();
  poke(ds, 0x0590, std::string("ab\nc\r!\0zz", 9));
  writeText(resident, 0x0590);
  EXPECT_EQ(dos.output(), "ab\r\nc\r!");
}

TEST_F(Console, PrintTextStopsAtTheFirstDollar) {
  poke(resident.codeSegment(), 0x1F00, "one$two$");
  printCodeText(resident, 0x1F00);
  printNewLine(resident);
  EXPECT_EQ(dos.output(), "one\r\n");
}

TEST_F(Console, ReadKeyEchoesAndPassesExtendedKeysThrough) {
  dos.type(std::string("\r\0\x48", 3));
  EXPECT_EQ(readKey(resident), 0x0D);
  EXPECT_EQ(readKey(resident), 0x00);
  EXPECT_EQ(readKey(resident), 0x48);
  EXPECT_EQ(readKey(resident), std::nullopt);
}

}  // namespace
}  // namespace rts86
