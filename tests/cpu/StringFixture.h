#pragma once
// The string instruction tests' fixture: bytes laid in memory and read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {

class StringTest : public CpuFixture {
 protected:
  void fill(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      mem.write8(seg, static_cast<uint16_t>(off + i), bytes[i]);
  }
  std::vector<uint8_t> bytesAt(uint16_t seg, uint16_t off, size_t n) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(mem.read8(seg, static_cast<uint16_t>(off + i)));
    return out;
  }
};

}  // namespace rts86::host::test
