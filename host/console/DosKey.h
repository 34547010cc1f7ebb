#pragma once
// A key as a DOS program reads it: a character, or an extended key that reads as 0 and
// then its PC scan code on the next read.

#include <cstdint>

namespace rts86::host {

struct DosKey {
  uint8_t code = 0;
  bool extended = false;

  friend bool operator==(const DosKey&, const DosKey&) = default;
};

constexpr DosKey character(uint8_t c) {
  return {c, false};
}
constexpr DosKey extendedKey(uint8_t scanCode) {
  return {scanCode, true};
}

// The PC scan codes of the extended keys the console produces.
namespace scan {
inline constexpr uint8_t SHIFT_TAB = 0x0F;
inline constexpr uint8_t F1 = 0x3B;  // F1 to F10 are 3Bh to 44h
inline constexpr uint8_t HOME = 0x47;
inline constexpr uint8_t UP = 0x48;
inline constexpr uint8_t PAGE_UP = 0x49;
inline constexpr uint8_t LEFT = 0x4B;
inline constexpr uint8_t RIGHT = 0x4D;
inline constexpr uint8_t END = 0x4F;
inline constexpr uint8_t DOWN = 0x50;
inline constexpr uint8_t PAGE_DOWN = 0x51;
inline constexpr uint8_t INSERT = 0x52;
inline constexpr uint8_t DELETE = 0x53;
inline constexpr uint8_t F11 = 0x85;
inline constexpr uint8_t F12 = 0x86;
}  // namespace scan

// Scan code of function key Fn, n from 1 to 12.
constexpr uint8_t functionKeyScanCode(int n) {
  return n <= 10 ? static_cast<uint8_t>(scan::F1 + n - 1)
                 : static_cast<uint8_t>(scan::F11 + n - 11);
}

// Character codes with a meaning of their own at the console.
inline constexpr uint8_t KEY_BACKSPACE = 0x08;
inline constexpr uint8_t KEY_TAB = 0x09;
inline constexpr uint8_t KEY_ENTER = 0x0D;
inline constexpr uint8_t KEY_ESC = 0x1B;
inline constexpr uint8_t KEY_CTRL_Z = 0x1A;
inline constexpr uint8_t KEY_CTRL_C = 0x03;
inline constexpr uint8_t KEY_CTRL_BACKSLASH = 0x1C;

}  // namespace rts86::host
