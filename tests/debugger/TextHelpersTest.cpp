#include <gtest/gtest.h>

#include <string>

#include "debugger/TextHelpers.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

template <size_t N>
std::string str(const std::array<char, N>& chars) {
  return {chars.begin(), chars.end()};
}

TEST(FormatDecimal, SignThenFiveCharactersWithLeadingBlanks) {
  const std::pair<uint16_t, const char*> cases[] = {
      {42, "+   42"},     {0, "+    0"},      {0xFFFF, "-    1"}, {32767, "+32767"},
      {0x8000, "-32768"}, {0x8001, "-32767"}, {105, "+  105"},    {10000, "+10000"},
      {1000, "+ 1000"},   {7, "+    7"},      {0xFF9C, "-  100"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(str(formatDecimal(value)), text) << value;
}

TEST(FormatHex, FourLowercaseDigitsThenH) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0000H"}, {0xB800, "b800H"}, {0xABCD, "abcdH"}, {0x00F0, "00f0H"}, {0xFFFF, "ffffH"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(str(formatHex(value)), text) << value;
}

class ReadHex : public testing::ModuleFixture {};

TEST_F(ReadHex, ShiftsBeforeEachKeySoAnEarlyEndComesOutShiftedOnceMore) {
  struct Case {
    const char* keys;
    uint16_t value;
    size_t keysLeft;  // of the keys typed, those a following read would get
  };
  const Case cases[] = {
      {"b800x", 0xB800, 1},  // four digits end the field without another key
      {"12 x", 0x0120, 1},  {"12\r", 0x0120, 0},  {"A", 0x0000, 0},
      {"fF", 0x00F0, 0},  // uppercase is no digit
      {"0009", 0x0009, 0},  {"7\x1b", 0x0070, 0}, {"abc;", 0xABC0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::ScriptedDos keyboard{memory};
    const Resident r{memory, keyboard, resident.codeSegment()};
    const std::string keys = c.keys;
    keyboard.type(keys);
    EXPECT_EQ(readHex(r), c.value);
    EXPECT_EQ(keyboard.keysLeft(), c.keysLeft);
    // Every key read is echoed.
    EXPECT_EQ(keyboard.output(), keys.substr(0, keys.size() - c.keysLeft));
  }
}

TEST_F(ReadHex, EndOfInputIsNoValue) {
  EXPECT_EQ(readHex(resident), std::nullopt);
  dos.type("12");
  EXPECT_EQ(readHex(resident), std::nullopt);
}

}  // namespace
}  // namespace rts86
