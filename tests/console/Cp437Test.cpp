#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "host/console/Cp437.h"

namespace rts86::host {
namespace {

std::string shown(uint8_t byte) {
  std::string out;
  appendCp437AsUtf8(byte, out);
  return out;
}

struct CharacterCase {
  uint8_t byte;
  const char* utf8;
};

class Cp437Characters : public testing::TestWithParam<CharacterCase> {};

TEST_P(Cp437Characters, ShowAsTheirUtf8) {
  EXPECT_EQ(shown(GetParam().byte), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    UpperHalf, Cp437Characters,
    testing::Values(
        // Letters and currency, two bytes of UTF-8; 9Eh is three.
        CharacterCase{0x80, "\u00c7"}, CharacterCase{0x81, "\u00fc"}, CharacterCase{0x8F, "\u00c5"},
        CharacterCase{0x9B, "\u00a2"}, CharacterCase{0x9E, "\u20a7"}, CharacterCase{0x9F, "\u0192"},
        CharacterCase{0xA4, "\u00f1"}, CharacterCase{0xA9, "\u2310"}, CharacterCase{0xAF, "\u00bb"},
        // Shades and box drawing.
        CharacterCase{0xB0, "\u2591"}, CharacterCase{0xB1, "\u2592"}, CharacterCase{0xB2, "\u2593"},
        CharacterCase{0xB3, "\u2502"}, CharacterCase{0xBA, "\u2551"}, CharacterCase{0xBF, "\u2510"},
        CharacterCase{0xC0, "\u2514"}, CharacterCase{0xC4, "\u2500"}, CharacterCase{0xC5, "\u253c"},
        CharacterCase{0xC9, "\u2554"}, CharacterCase{0xCD, "\u2550"}, CharacterCase{0xCE, "\u256c"},
        CharacterCase{0xD9, "\u2518"}, CharacterCase{0xDA, "\u250c"}, CharacterCase{0xDB, "\u2588"},
        CharacterCase{0xDF, "\u2580"},
        // Greek and mathematics.
        CharacterCase{0xE0, "\u03b1"}, CharacterCase{0xE1, "\u00df"}, CharacterCase{0xE3, "\u03c0"},
        CharacterCase{0xE6, "\u00b5"}, CharacterCase{0xEC, "\u221e"}, CharacterCase{0xF1, "\u00b1"},
        CharacterCase{0xF6, "\u00f7"}, CharacterCase{0xF8, "\u00b0"}, CharacterCase{0xFA, "\u00b7"},
        CharacterCase{0xFB, "\u221a"}, CharacterCase{0xFC, "\u207f"}, CharacterCase{0xFD, "\u00b2"},
        CharacterCase{0xFE, "\u25a0"}, CharacterCase{0xFF, "\u00a0"}));

TEST(Cp437LowerHalf, PassesUnchanged) {
  for (int byte = 0; byte < 0x80; ++byte) {
    EXPECT_EQ(shown(static_cast<uint8_t>(byte)), std::string(1, static_cast<char>(byte))) << byte;
  }
}

// Each of the 128 is a distinct, well-formed character of at most three bytes.
TEST(Cp437UpperHalf, IsWellFormedAndDistinct) {
  std::set<std::string> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string utf8 = shown(static_cast<uint8_t>(byte));
    ASSERT_GE(utf8.size(), 2u) << byte;
    ASSERT_LE(utf8.size(), 3u) << byte;
    const auto lead = static_cast<uint8_t>(utf8[0]);
    if (utf8.size() == 2) {
      EXPECT_TRUE(lead >= 0xC2 && lead <= 0xDF) << byte;  // C0h and C1h would be overlong
    } else {
      EXPECT_EQ(lead & 0xF0, 0xE0) << byte;
    }
    for (size_t i = 1; i < utf8.size(); ++i)
      EXPECT_EQ(static_cast<uint8_t>(utf8[i]) >> 6, 2) << byte;
    EXPECT_TRUE(seen.insert(utf8).second) << byte;
  }
}

// Every character of the upper half comes back to its byte; ASCII stays itself.
TEST(Cp437FromUnicode, IsTheInverseOfTheDisplay) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string utf8 = shown(static_cast<uint8_t>(byte));
    const DosText text = dosBytesOfUtf8(utf8);
    EXPECT_EQ(text.bytes, std::string(1, static_cast<char>(byte))) << byte;
    EXPECT_FALSE(text.missing) << byte;
  }
}

TEST(Cp437FromUnicode, TextOfArguments) {
  struct Case {
    std::string utf8;
    std::string bytes;
    std::optional<std::string> missing;
  };
  const Case cases[] = {
      {"M\u00fcller", "M\x81ller", std::nullopt},
      {"\u00bd\u03c0\u2591", "\xab\xe3\xb0", std::nullopt},
      // Bytes that are no UTF-8 (a lone continuation, a cut sequence, an overlong form, a
      // surrogate) are DOS bytes already.
      {"a\x82"
       "b",
       "a\x82"
       "b",
       std::nullopt},
      {"\xc3", "\xc3", std::nullopt},
      {"\xc0\xaf", "\xc0\xaf", std::nullopt},
      {"\xed\xa0\x80", "\xed\xa0\x80", std::nullopt},
      // A character that code page 437 lacks is named.
      {"x\u4e2dy", "", "\u4e2d"},
      {"\U0001F600", "", "\U0001F600"},
  };
  for (const Case& c : cases) {
    const DosText text = dosBytesOfUtf8(c.utf8);
    EXPECT_EQ(text.missing, c.missing) << c.utf8;
    if (!c.missing) {
      EXPECT_EQ(text.bytes, c.bytes) << c.utf8;
    }
  }
}

}  // namespace
}  // namespace rts86::host
