#pragma once
// The real-mode address space: one megabyte of bytes, addressed as segment:offset.
//
// Contract: a linear address is segment * 16 + offset, wrapping at 1 MiB; an offset
// wraps inside its segment, so the word at offset FFFFh takes its high byte from
// offset 0 of the same segment. Words are little-endian. No segment or offset can
// reach outside the array, whatever its value.
//
// Decoded code: the CPU keeps instructions it has decoded and marks their bytes in the
// code map. A write through write8 or write16 to a marked byte tells the CPU (the code
// observer), so that the store takes effect from the next instruction. Whoever writes
// through data() instead (the loader) calls wrote() for the bytes afterwards, before the
// CPU runs again; a write through data() without it may leave the CPU running the old
// instructions.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rts86 {

// Told of writes to bytes the code map marks (see AddressSpace).
class CodeWriteObserver {
 public:
  virtual void codeWritten(uint32_t linear, uint32_t length) = 0;

 protected:
  ~CodeWriteObserver() = default;
};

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
    const uint32_t at = linear(segment, offset);
    bytes_[at] = value;
    if (codeMap_[at] != 0) [[unlikely]] {
      observer_->codeWritten(at, 1);
    }
  }
  // A word that wraps neither inside its segment nor at 1 MiB is taken at once (one look
  // at the code map for both bytes); otherwise byte by byte.
  uint16_t read16(uint16_t segment, uint16_t offset) const {
    const uint32_t at = linear(segment, offset);
    if (offset != 0xFFFF && at != kMask) [[likely]] {
      const uint8_t* const bytes = bytes_.get();
      return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    return static_cast<uint16_t>(read8(segment, offset) |
                                 (read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    const uint32_t at = linear(segment, offset);
    if (offset != 0xFFFF && at != kMask) [[likely]] {
      // Local copies: a store through them could otherwise be taken to change them.
      uint8_t* const bytes = bytes_.get();
      const uint8_t* const map = codeMap_.get();
      bytes[at] = static_cast<uint8_t>(value);
      bytes[at + 1] = static_cast<uint8_t>(value >> 8);
      if ((map[at] | map[at + 1]) != 0) [[unlikely]] {
        observer_->codeWritten(at, 2);
      }
      return;
    }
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
    wrote(target, count);
  }

  // Raw access by linear address, for the CPU engine and the loader.
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

  // After writing `length` bytes from `linear` through data() (wrapping at 1 MiB).
  void wrote(uint32_t linear, uint32_t length);

  // For the CPU: one byte for each byte of memory (and two more, so that a word's map
  // can be read at once at any address), nonzero where decoded code lies, all zero when
  // a CPU takes the space and again when it lets it go; and who is told of writes there
  // (nullptr before a CPU takes the space).
  uint8_t* codeMap() { return codeMap_.get(); }
  void setCodeObserver(CodeWriteObserver* observer) { observer_ = observer; }

 private:
  struct FreeMap {
    void operator()(uint8_t* map) const;
  };
  std::unique_ptr<uint8_t[]> bytes_;
  // Zeroed by the system as its pages are first touched: most never are.
  std::unique_ptr<uint8_t[], FreeMap> codeMap_;
  CodeWriteObserver* observer_ = nullptr;
};

}  // namespace rts86
