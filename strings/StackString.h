#pragma once
// A string temporary on the client's stack: a length word L, then L bytes of text, then
// one filler byte when L is odd. The newest block starts at the stack pointer, each
// older one directly above the one before it; nothing but their length words records them.

#include <cstdint>

namespace rts86 {

// A negative position counts from this many bytes above the stack pointer: -1 is the
// block that starts there.
constexpr uint16_t NEGATIVE_BASE_OFFSET = 6;

// L rounded up to an even count: the room the text and its filler take. Wider than L,
// since L = FFFFh takes 10000h bytes.
constexpr uint32_t evenLength(uint16_t length) {
  return (uint32_t{length} + 1) & ~uint32_t{1};
}

}  // namespace rts86
