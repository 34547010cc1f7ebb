#pragma once
// The real-mode address space: one megabyte of bytes, addressed as segment:offset.
//
// Contract: a linear address is segment * 16 + offset, wrapping at 1 MiB; an offset
// wraps inside its segment, so the word at offset FFFFh takes its high byte from
// offset 0 of the same segment. Words are little-endian. No segment or offset can
// reach outside the array, whatever its value.

#include <cstddef>
#include <cstdint>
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

  // Raw access by linear address, for the CPU engine and the loader.
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace rts86
