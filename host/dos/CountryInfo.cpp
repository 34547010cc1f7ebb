#include "host/dos/CountryInfo.h"

#include <string_view>
#include <utility>

#include "host/dos/KernelLayout.h"

namespace rts86::host {
namespace {

using namespace country_layout;
using kernel_layout::KERNEL_SEGMENT;

constexpr uint16_t HIGH_HALF = 0x80;

// Capitals of 80h..FFh in code page 437; characters not listed are their own capital.
constexpr std::array<std::pair<uint8_t, uint8_t>, 25> HIGH_CAPITALS{{
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x85, 'A'}, {0x86, 0x8F}, {0x87, 0x80},
    {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'}, {0x8B, 'I'},  {0x8C, 'I'}, {0x8D, 'I'},  {0x91, 0x92},
    {0x93, 'O'},  {0x94, 0x99}, {0x95, 'O'}, {0x96, 'U'},  {0x97, 'U'}, {0x98, 'Y'},  {0xA0, 'A'},
    {0xA1, 'I'},  {0xA2, 'O'},  {0xA3, 'U'}, {0xA4, 0xA5},
}};

// 38h's layout, United States: m-d-y dates, "$" before the amount, "," thousands, "."
// decimals, "-" between date fields, ":" in times, two decimals, a 12-hour clock.
namespace info {
constexpr uint16_t DATE_FORMAT = 0x00;
constexpr uint16_t CURRENCY = 0x02;
constexpr uint16_t THOUSANDS = 0x07;
constexpr uint16_t DECIMAL = 0x09;
constexpr uint16_t DATE_SEPARATOR = 0x0B;
constexpr uint16_t TIME_SEPARATOR = 0x0D;
constexpr uint16_t CURRENCY_FORMAT = 0x0F;
constexpr uint16_t DIGITS = 0x10;
constexpr uint16_t TIME_FORMAT = 0x11;
constexpr uint16_t CASE_MAP = 0x12;
constexpr uint16_t LIST_SEPARATOR = 0x16;
}  // namespace info

// What the file name table holds after its size word: a reserved byte, the lowest and
// highest character a name may hold, a reserved byte, the excluded range (00h to 20h), a
// reserved byte, and the characters a name may not hold.
constexpr std::string_view FORBIDDEN_IN_NAMES = ".\"/\\[]:|<>+=;,";

// cmp al, 80h / jb done / push bx / mov bx, table - 80h / cs: xlat / pop bx / done: retf
constexpr uint16_t XLAT_BASE = UPPERCASE_TABLE + 2 - HIGH_HALF;
constexpr uint8_t CASE_MAP_CODE[] = {0x3C,
                                     0x80,
                                     0x72,
                                     0x07,
                                     0x53,
                                     0xBB,
                                     static_cast<uint8_t>(XLAT_BASE & 0xFF),
                                     static_cast<uint8_t>(XLAT_BASE >> 8),
                                     0x2E,
                                     0xD7,
                                     0x5B,
                                     0xCB};
static_assert(CASE_MAP_ROUTINE + sizeof CASE_MAP_CODE <= UPPERCASE_TABLE);

void put(AddressSpace& memory, uint16_t offset, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    memory.write8(KERNEL_SEGMENT, static_cast<uint16_t>(offset + i),
                  static_cast<uint8_t>(bytes[i]));
  }
}

}  // namespace

uint8_t uppercaseCharacter(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  for (const auto& [small, capital] : HIGH_CAPITALS) {
    if (small == c) return capital;
  }
  return c;
}

std::array<uint8_t, COUNTRY_INFO_BYTES> countryInformation() {
  std::array<uint8_t, COUNTRY_INFO_BYTES> bytes{};
  auto text = [&bytes](uint16_t at, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) bytes[at + i] = static_cast<uint8_t>(s[i]);
  };
  bytes[info::DATE_FORMAT] = 0;  // month, day, year
  text(info::CURRENCY, "$");
  text(info::THOUSANDS, ",");
  text(info::DECIMAL, ".");
  text(info::DATE_SEPARATOR, "-");
  text(info::TIME_SEPARATOR, ":");
  bytes[info::CURRENCY_FORMAT] = 0;  // the symbol before the amount, no blank
  bytes[info::DIGITS] = 2;
  bytes[info::TIME_FORMAT] = 0;  // 12-hour
  bytes[info::CASE_MAP] = static_cast<uint8_t>(CASE_MAP_ROUTINE & 0xFF);
  bytes[info::CASE_MAP + 1] = static_cast<uint8_t>(CASE_MAP_ROUTINE >> 8);
  bytes[info::CASE_MAP + 2] = static_cast<uint8_t>(KERNEL_SEGMENT & 0xFF);
  bytes[info::CASE_MAP + 3] = static_cast<uint8_t>(KERNEL_SEGMENT >> 8);
  text(info::LIST_SEPARATOR, ",");
  return bytes;
}

void layCountryTables(AddressSpace& memory) {
  for (uint16_t i = 0; i < sizeof CASE_MAP_CODE; ++i) {
    memory.write8(KERNEL_SEGMENT, static_cast<uint16_t>(CASE_MAP_ROUTINE + i), CASE_MAP_CODE[i]);
  }
  memory.write16(KERNEL_SEGMENT, UPPERCASE_TABLE, HIGH_HALF);
  for (uint16_t c = HIGH_HALF; c <= 0xFF; ++c) {
    memory.write8(KERNEL_SEGMENT, static_cast<uint16_t>(UPPERCASE_TABLE + 2 + c - HIGH_HALF),
                  uppercaseCharacter(static_cast<uint8_t>(c)));
  }
  const std::string_view head("\x01\x00\xFF\x00\x00\x20\x02", 7);
  const auto size = static_cast<uint16_t>(head.size() + 1 + FORBIDDEN_IN_NAMES.size());
  memory.write16(KERNEL_SEGMENT, FILENAME_CHARS, size);
  put(memory, FILENAME_CHARS + 2, head);
  memory.write8(KERNEL_SEGMENT, static_cast<uint16_t>(FILENAME_CHARS + 2 + head.size()),
                static_cast<uint8_t>(FORBIDDEN_IN_NAMES.size()));
  put(memory, static_cast<uint16_t>(FILENAME_CHARS + 3 + head.size()), FORBIDDEN_IN_NAMES);
  static_assert(FILENAME_CHARS + 2 + 7 + 1 + FORBIDDEN_IN_NAMES.size() <= LEAD_BYTES);
  memory.write16(KERNEL_SEGMENT, LEAD_BYTES, 0);
  memory.write16(KERNEL_SEGMENT, LEAD_BYTES + 2, 0);
}

}  // namespace rts86::host
