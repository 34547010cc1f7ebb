#include "bench/cpu/NativeWorkloads.h"

#include <cstring>
#include <vector>

namespace rts86::host::bench {

uint16_t nativeAluMix(unsigned turns) {
  uint16_t ax = 0, bx = 0x1234, dx = 0x5678, si = 0x9ABC, di = 0;
  for (unsigned i = 0; i < turns; ++i) {
    ax = static_cast<uint16_t>(ax + bx);
    dx = static_cast<uint16_t>(dx - si);
    di ^= ax;
    bx &= dx;
    si |= di;
    bx = static_cast<uint16_t>(bx + ax);  // ADC after OR: the carry is clear
    ax = dx;
    bx = static_cast<uint16_t>(-bx);
    dx = static_cast<uint16_t>(dx << 1);
  }
  return static_cast<uint16_t>(ax ^ bx ^ dx ^ si ^ di);
}

uint32_t nativeSieve(unsigned passes, unsigned size) {
  std::vector<uint8_t> flags(size);
  uint32_t total = 0;
  for (unsigned p = 0; p < passes; ++p) {
    std::memset(flags.data(), 1, size);
    for (unsigned b = 2; b * b < size; ++b) {
      if (flags[b] == 0) continue;
      for (unsigned d = b * b; d < size; d += b) flags[d] = 0;
    }
    uint16_t count = 0;
    for (unsigned i = 0; i < size; ++i) count = static_cast<uint16_t>(count + flags[i]);
    total += count;
  }
  return total;
}

// Kept out of line, as the program's calls are calls.
__attribute__((noinline)) uint16_t nativeFib(uint16_t n) {
  if (n < 2) return n;
  return static_cast<uint16_t>(nativeFib(static_cast<uint16_t>(n - 1)) +
                               nativeFib(static_cast<uint16_t>(n - 2)));
}

uint32_t nativeXorCopy(unsigned passes) {
  std::vector<uint8_t> source(0x10000, 3), target(0x10000);
  for (unsigned p = 0; p < passes; ++p) {
    for (unsigned i = 0; i < 0x10000; ++i) {
      target[i] = static_cast<uint8_t>(source[i] ^ 0x5A);
    }
    asm volatile("" : : "r"(target.data()) : "memory");  // each pass is done
  }
  return target[0x1234];
}

namespace {
// The handler an INT reaches: a call through a pointer the compiler cannot see through.
__attribute__((noinline)) void handler(uint32_t* counter) {
  ++*counter;
}
void (*volatile handlerPointer)(uint32_t*) = handler;
}  // namespace

uint32_t nativeInterrupts(unsigned count) {
  uint32_t counter = 0;
  for (unsigned i = 0; i < count; ++i) handlerPointer(&counter);
  return counter;
}

uint32_t nativeBlocks(unsigned passes) {
  std::vector<uint16_t> source(0x8000), target(0x8000);
  uint32_t equal = 0;
  for (unsigned p = 0; p < passes; ++p) {
    const auto v = static_cast<uint16_t>(p);
    for (auto& w : source) w = v;
    std::memcpy(target.data(), source.data(), 0x10000);
    equal += std::memcmp(target.data(), source.data(), 0x10000) == 0;
    asm volatile("" : : "r"(target.data()), "r"(source.data()) : "memory");
  }
  return equal;
}

}  // namespace rts86::host::bench
