#include "host/bios/ScreenGlyphs.h"

#include <array>

#include "host/console/Cp437.h"

namespace rts86::host {
namespace {

constexpr std::array<char16_t, 32> CONTROL_GLYPHS{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};
constexpr char16_t HOUSE = 0x2302;  // 7Fh
constexpr uint8_t DEL = 0x7F;

void appendUtf8(char16_t point, std::string& out) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | point >> 6));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | point >> 12));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

}  // namespace

void appendScreenGlyph(uint8_t character, std::string& out) {
  if (character < CONTROL_GLYPHS.size()) {
    appendUtf8(CONTROL_GLYPHS[character], out);
  } else if (character == DEL) {
    appendUtf8(HOUSE, out);
  } else {
    appendCp437AsUtf8(character, out);
  }
}

}  // namespace rts86::host
