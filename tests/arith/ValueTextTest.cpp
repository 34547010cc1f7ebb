#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "arith/Double.h"
#include "arith/FormattedOutput.h"
#include "arith/GeneralForm.h"
#include "arith/IntegerText.h"
#include "arith/NumericLayout.h"
#include "tests/arith/DoubleTestSupport.h"
#include "tests/support/ModuleFixture.h"

namespace rts86 {
namespace {

using testing::bitsOf;
using testing::doubleOf;
using testing::PatternSource;

std::string general(uint64_t bits) {
  char text[GENERAL_TEXT_CAPACITY];
  return std::string(text, renderGeneral(bits, text));
}

// The grammar of the two forms: [-] digits{1,13} [. digits{6}], or [-] d.ddddddE[-]X
// with X in decimal without leading zeros.
bool isGeneralForm(const std::string& text) {
  size_t i = text.starts_with('-') ? 1 : 0;
  auto digits = [&](size_t most) {
    size_t n = 0;
    while (i < text.size() && n < most && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      ++n;
    }
    return n;
  };
  const size_t integer = digits(13);
  if (integer == 0) return false;
  if (i == text.size()) return true;
  if (text[i++] != '.' || digits(6) != 6) return false;
  if (i == text.size()) return true;
  if (integer != 1 || text[i++] != 'E') return false;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t first = i;
  const size_t exponent = digits(4);
  return exponent > 0 && i == text.size() && (text[first] != '0' || exponent == 1);
}

uint64_t widened(uint32_t real) {
  return packDouble(doubleFromReal(real)).bits;
}

TEST(GeneralForm, TextsOfTheTruncatingScaling) {
  struct Case {
    uint64_t bits;
    const char* text;
  };
  const Case cases[] = {
      {bitsOf(0.0), "0"},
      {bitsOf(1.0), "1"},
      {bitsOf(-1.0), "-1"},
      {bitsOf(7.0), "7"},
      {bitsOf(100.0), "100"},
      {bitsOf(1.5), "1.500000"},
      {bitsOf(9.5), "9.500000"},
      {bitsOf(123.456), "123.456000"},
      {bitsOf(3.14159265358979), "3.141593"},
      {bitsOf(12345.678901234), "12345.678901"},
      // The scaled digits are not all zero after the integer part.
      {bitsOf(65536.0), "65536.000000"},
      {bitsOf(1e6), "1000000.000000"},
      {bitsOf(1e10), "9999999999.999990"},
      {bitsOf(1e11), "99999999999.999900"},
      {bitsOf(123456789012.0), "123456789012"},
      {bitsOf(1e12), "999999999999.998000"},
      {bitsOf(1.5e12), "1.500000E12"},
      {bitsOf(2.9999999999), "3.000000"},
      {bitsOf(9.9999999), "10.000000"},  // the carry writes one more integer digit
      {bitsOf(1.0000001), "1.000000"},
      {bitsOf(0.5), "5.000000E-1"},
      {bitsOf(0.1), "1.000000E-1"},
      {bitsOf(0.6666666666666666), "6.666667E-1"},
      {bitsOf(0.000123456789), "1.234568E-4"},
      {bitsOf(-2.5e-5), "-2.500000E-5"},
      {bitsOf(0.99999999), "1.000000E0"},  // the form was chosen before the carry
      {bitsOf(1e20), "1.000000E20"},
      {bitsOf(1e300), "1.000000E300"},
      {bitsOf(1e-300), "1.000000E-300"},
      {bitsOf(DBL_MAX), "1.797693E308"},
      {0x7FF0000000000000, "*"},
      {0xFFF0000000000000, "-*"},
      {0x7FF00000FFFFFFFF, "*"},             // the lower half is not looked at
      {0x7FF8000000000000, "2.696540E308"},  // an ordinary exponent
      {0xFFFFFFFFFFFFFFFF, "-3.595386E308"},
      {0x000FFFFFFFFFFFFF, "0"},  // a subnormal reads as +0.0
      {widened(0x3DCCCCCD), "1.000000E-1"},
      {widened(0x7F800000), "3.402824E38"},
  };
  for (const Case& c : cases) EXPECT_EQ(general(c.bits), c.text) << std::hex << c.bits;
}

DigitString digitsOf(const std::string& digits, int exponent) {
  DigitString s;
  for (char c : digits) s.digits[s.count++] = c;
  s.exponent = exponent;
  return s;
}

TEST(GeneralForm, RoundingLooksAtOneDigitOnly) {
  struct Case {
    const char* digits;
    int k;
    const char* rounded;
    int exponent;
  };
  const Case cases[] = {
      {"1264", 1, "1364", 0},  // the digits after k stay
      {"1249", 1, "1249", 0},  // only digit k + 1 counts, not the 9 after it
      {"12", 1, "12", 0},      // no digit after k
      {"1995", 2, "2005", 0},  // the carry runs left
      {"9996", 2, "1", 1},     // past digit 0: "1" and one more power of ten
      {"5", 0, "5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    DigitString s = digitsOf(c.digits, 0);
    roundDigits(s, c.k);
    EXPECT_EQ(std::string(s.digits, s.count), c.rounded);
    EXPECT_EQ(s.exponent, c.exponent);
  }
}

TEST(GeneralForm, DigitsOfTheScaling) {
  // 1,000,000 x 10^-6 lands just below 1: the first digit is 0.
  DigitString million = generateDigits(bitsOf(1e6));
  EXPECT_EQ(million.exponent, 6);
  EXPECT_EQ(million.digits[0], '0');
  // A value whose digits run out stops early; X = 11 makes 16 digits, rounded to 15.
  DigitString seven = generateDigits(bitsOf(7.0));
  EXPECT_EQ(std::string(seven.digits, seven.count), "7");
  DigitString large = generateDigits(bitsOf(123456789012.345678));
  EXPECT_EQ(large.exponent, 11);
  EXPECT_EQ(large.count, 15);
}

// Any pattern gives a text of one of the two forms that stands for the value to within
// the rounding of its last written digit (or of the 15th significant digit).
TEST(GeneralForm, TextsReadBackAsTheirValues) {
  PatternSource source(0x5EED0201);
  for (int i = 0; i < 40000; ++i) {
    const uint64_t bits = source.pattern(1, 2046);
    const std::string text = general(bits);
    ASSERT_TRUE(isGeneralForm(text)) << text;
    const double value = doubleOf(bits);
    const double shown = std::strtod(text.c_str(), nullptr);
    const size_t e = text.find('E');
    double unit;
    if (e != std::string::npos) {
      unit = std::pow(10.0, std::atoi(text.c_str() + e + 1) - 6);
    } else {
      const int integerDigits =
          static_cast<int>(text.find_first_of(".") == std::string::npos ? text.size()
                                                                        : text.find('.')) -
          (text[0] == '-');
      unit = std::max(1e-6, std::pow(10.0, integerDigits - 15));
    }
    ASSERT_LE(std::fabs(shown - value), 0.5 * unit + std::fabs(value) * 1e-12)
        << std::hex << bits << " " << text;
  }
}

TEST(IntegerText, DecimalsOfEveryMagnitude) {
  std::mt19937_64 engine(0x5EED0202);
  char text[LONG_TEXT_CAPACITY];
  for (int i = 0; i < 20000; ++i) {
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(engine() >> (i % 32)));
    uint8_t flags = 0xFF;
    ASSERT_EQ(std::string(text, renderLong(n, text, flags)), std::to_string(n));
    EXPECT_EQ(flags, n < 0 ? 3 : 0);
    const auto h = static_cast<int16_t>(n);
    ASSERT_EQ(std::string(text, renderInteger(h, text)), std::to_string(h));
  }
  for (int32_t n : {0, INT32_MIN, INT32_MAX, -1, 10, -10}) {
    uint8_t flags = 0;
    EXPECT_EQ(std::string(text, renderLong(n, text, flags)), std::to_string(n));
  }
  EXPECT_EQ(std::string(text, renderInteger(INT16_MIN, text)), "-32768");
}

class FormattedOutput : public testing::ModuleFixture {};

TEST_F(FormattedOutput, TheFourFormatsWriteTheirWholeTexts) {
  struct Case {
    uint16_t format;
    uint64_t argument;
    const char* text;
  };
  const Case cases[] = {
      {FORMAT_REAL, widened(0x3FC00000), "  = 1.500000 "},
      {FORMAT_DOUBLE, bitsOf(1.5), "  = 1.500000"},
      {FORMAT_DOUBLE, bitsOf(-0.0), "  = -0"},  // the sign bit of an unread zero
      {FORMAT_INTEGER, 0x8000, "  = -32768 "},
      {FORMAT_INTEGER, 0, "  = 0 "},
      {FORMAT_INTEGER, 0xFFFFFFFFFFFF7FFF, "  = 32767 "},  // only the low word counts
      {FORMAT_LONG, 0x80000000, "  = -2147483648"},
      {FORMAT_LONG, 2147483647, "  = 2147483647"},
      {FORMAT_LONG, 0xFFFFFFFF, "  = -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dos.takeOutput();
    printFormatted(resident, c.format, c.argument);
    EXPECT_EQ(dos.output(), c.text);
  }
}

TEST_F(FormattedOutput, TheLongDecimalLeavesTheSignByteOfItsDivisions) {
  resident.setData8(numeric_layout::LONG_SIGN_FLAGS, 0x55);
  printFormatted(resident, FORMAT_LONG, static_cast<uint32_t>(-1234567));
  EXPECT_EQ(resident.data8(numeric_layout::LONG_SIGN_FLAGS), 3);
  printFormatted(resident, FORMAT_LONG, 1234567);
  EXPECT_EQ(resident.data8(numeric_layout::LONG_SIGN_FLAGS), 0);
  EXPECT_EQ(dos.output(), "  = -1234567  = 1234567");
}

TEST_F(FormattedOutput, TheFormatsLieInTheDataSegment) {
  const uint16_t data = resident.dataSegment();
  EXPECT_EQ(peek(data, FORMAT_REAL, 8), std::string("  = %g \0", 8));
  EXPECT_EQ(peek(data, FORMAT_DOUBLE, 8), std::string("  = %lg\0", 8));
  EXPECT_EQ(peek(data, FORMAT_LONG, 8), std::string("  = %ld\0", 8));
  EXPECT_EQ(peek(data, FORMAT_INTEGER, 8), std::string("  = %d \0", 8));
}

TEST_F(FormattedOutput, AnyFormatTextIsCopiedAndItsLineEndsWrittenAsCrLf) {
  // A format of the caller's: text around two conversions, a line feed, and a long one
  // that is cut rather than overrunning the line.
  const uint16_t data = resident.dataSegment();
  const uint16_t at = layout::RESIDENT_STACK + 0x300;
  poke(data, at, std::string("x=%d\ny=%g!\0", 11));
  printFormatted(resident, at, 0x3FF8000000000000);
  EXPECT_EQ(dos.takeOutput(), "x=0\r\ny=1.500000!");
  poke(data, at, std::string(400, 'a') + std::string(1, '\0'));
  printFormatted(resident, at, 0);
  EXPECT_LT(dos.takeOutput().size(), 258u);
}

}  // namespace
}  // namespace rts86
