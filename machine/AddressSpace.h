#pragma once
// The real-mode address space: one megabyte of bytes, addressed as segment:offset.
//
// Contract: a linear address is segment * 16 + offset, wrapping at 1 MiB; an offset
// wraps inside its segment, so the word at offset FFFFh takes its high byte from
// offset 0 of the same segment. Words are little-endian. No segment or offset can
// reach outside the array, whatever its value.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rts86 {

class AddressSpace {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kMask = kSize - 1;

  AddressSpace();

  static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & kMask;
  }

  uint8_t read8(uint16_t segment, uint16_t offset) const { return bytes_[linear(segment, offset)]; }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    bytes_[linear(segment, offset)] = value;
  }
  uint16_t read16(uint16_t segment, uint16_t offset) const {
    return static_cast<uint16_t>(read8(segment, offset) |
                                 (read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    write8(segment, offset, static_cast<uint8_t>(value));
    write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }

  // Copies `count` bytes from linear address `source` to linear `target`, as that many
  // write8 stores in the order memmove takes (the ranges may overlap), each address
  // wrapping at 1 MiB. For bulk moves such as a screen's scroll.
  void move(uint32_t target, uint32_t source, uint32_t count) {
    target &= kMask;
    source &= kMask;
    if (target + count <= kSize && source + count <= kSize) {
      std::memmove(bytes_.get() + target, bytes_.get() + source, count);
    } else if (target < source) {
      for (uint32_t i = 0; i < count; ++i)
        bytes_[(target + i) & kMask] = bytes_[(source + i) & kMask];
    } else {
      for (uint32_t i = count; i-- > 0;)
        bytes_[(target + i) & kMask] = bytes_[(source + i) & kMask];
    }
  }

  // Raw access by linear address, for the CPU engine and the loader.
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace rts86
