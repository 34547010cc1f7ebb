#pragma once
// The workloads' loops as native C, for the benchmark's comparison: each does the work
// of its program (the same turns, passes and sizes) and returns a value that depends on
// all of it, so that none is optimised away.

#include <cstdint>

namespace rts86::host::bench {

uint16_t nativeAluMix(unsigned turns);
uint32_t nativeSieve(unsigned passes, unsigned size);
uint16_t nativeFib(uint16_t n);
uint32_t nativeXorCopy(unsigned passes);
uint32_t nativeInterrupts(unsigned count);
uint32_t nativeBlocks(unsigned passes);

}  // namespace rts86::host::bench
