#include "host/console/Cp437.h"

#include <array>

namespace rts86::host {

namespace {

// Unicode code points of 80h to FFh.
constexpr std::array<char16_t, 128> UPPER_HALF{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

}  // namespace

void appendCp437AsUtf8(uint8_t byte, std::string& out) {
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  const char16_t point = UPPER_HALF[byte - 0x80];
  // Every one of them lies below 10000h: two bytes up to 7FFh, three beyond.
  if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | point >> 6));
  } else {
    out.push_back(static_cast<char>(0xE0 | point >> 12));
    out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
}

std::optional<uint8_t> cp437ByteOf(char32_t point) {
  if (point < 0x80) return static_cast<uint8_t>(point);
  for (size_t i = 0; i < UPPER_HALF.size(); ++i) {
    if (UPPER_HALF[i] == point) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

size_t utf8SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> decodeUtf8Sequence(std::string_view sequence) {
  const size_t length = sequence.size();
  if (length < 2 || length != utf8SequenceLength(static_cast<uint8_t>(sequence[0]))) {
    return std::nullopt;
  }
  // The lead byte's payload: 5, 4 or 3 bits.
  char32_t point = static_cast<uint8_t>(sequence[0]) & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(sequence[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    point = point << 6 | (byte & 0x3Fu);
  }
  constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (point < SMALLEST[length] || surrogate || point > 0x10FFFF) return std::nullopt;
  return point;
}

DosText dosBytesOfUtf8(std::string_view text) {
  DosText dos;
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = utf8SequenceLength(static_cast<uint8_t>(text[i]));
    const std::string_view sequence = text.substr(i, length);
    const std::optional<char32_t> point = length == 0 ? std::nullopt : decodeUtf8Sequence(sequence);
    if (!point) {
      dos.bytes += text[i++];
      continue;
    }
    const std::optional<uint8_t> byte = cp437ByteOf(*point);
    if (!byte) {
      dos.missing = std::string(sequence);
      return dos;
    }
    dos.bytes += static_cast<char>(*byte);
    i += length;
  }
  return dos;
}

}  // namespace rts86::host
