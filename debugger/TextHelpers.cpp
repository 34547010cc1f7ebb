#include "debugger/TextHelpers.h"

#include "resident/Console.h"

namespace rts86 {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint16_t kPlaceValues[] = {10000, 1000, 100, 10, 1};

std::optional<uint8_t> hexDigitValue(uint8_t key) {
  if (key >= '0' && key <= '9') return static_cast<uint8_t>(key - '0');
  if (key >= 'a' && key <= 'f') return static_cast<uint8_t>(key - 'a' + 10);
  return std::nullopt;
}

}  // namespace

DecimalText formatDecimal(uint16_t value) {
  DecimalText out{};
  const bool negative = (value & 0x8000) != 0;
  out[0] = negative ? '-' : '+';
  uint16_t magnitude = negative ? static_cast<uint16_t>(0x10000 - value) : value;
  bool leading = true;
  for (size_t i = 0; i < 5; ++i) {
    char digit = '0';
    while (magnitude >= kPlaceValues[i]) {
      magnitude = static_cast<uint16_t>(magnitude - kPlaceValues[i]);
      ++digit;
    }
    // The last digit is always shown.
    leading = leading && digit == '0' && i < 4;
    out[i + 1] = leading ? ' ' : digit;
  }
  return out;
}

HexText formatHex(uint16_t value) {
  return {kHexDigits[(value >> 12) & 0xF], kHexDigits[(value >> 8) & 0xF],
          kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF], 'H'};
}

std::optional<uint16_t> readHex(const Resident& r) {
  uint16_t value = 0;
  for (int digits = 0; digits < 4; ++digits) {
    value = static_cast<uint16_t>(value << 4);
    const std::optional<uint8_t> key = readKey(r);
    if (!key) return std::nullopt;
    const std::optional<uint8_t> digit = hexDigitValue(*key);
    if (!digit) break;
    value = static_cast<uint16_t>(value + *digit);
  }
  return value;
}

void writeCodeChars(const Resident& r, uint16_t offset, std::span<const char> chars) {
  for (size_t i = 0; i < chars.size(); ++i) {
    r.setCode8(static_cast<uint16_t>(offset + i), static_cast<uint8_t>(chars[i]));
  }
}

void writeCodeBytes(const Resident& r, uint16_t offset, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) r.setCode8(static_cast<uint16_t>(offset + i), bytes[i]);
}

}  // namespace rts86
