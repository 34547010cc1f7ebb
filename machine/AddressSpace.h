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
  // The code map lies this far after the bytes, in the same allocation, so that the CPU
  // reaches a byte's mark from the byte's own address (not a multiple of 4 KiB, so that a
  // look at the marks of bytes just stored does not seem to the processor to read them).
  static constexpr uint32_t kCodeMapOffset = kSize + 64;

  AddressSpace();

  static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & kMask;
  }

  uint8_t read8(uint16_t segment, uint16_t offset) const { return data()[linear(segment, offset)]; }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t at = linear(segment, offset);
    data()[at] = value;
    if (codeMap()[at] != 0) [[unlikely]] {
      observer_->codeWritten(at, 1);
    }
  }
  // A word that wraps neither inside its segment nor at 1 MiB is taken at once (one look
  // at the code map for both bytes); otherwise byte by byte.
  uint16_t read16(uint16_t segment, uint16_t offset) const {
    const uint32_t at = linear(segment, offset);
    if (offset != 0xFFFF && at != kMask) [[likely]] {
      const uint8_t* const bytes = data();
      return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    return static_cast<uint16_t>(read8(segment, offset) |
                                 (read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    const uint32_t at = linear(segment, offset);
    if (offset != 0xFFFF && at != kMask) [[likely]] {
      // Local copies: a store through them could otherwise be taken to change them.
      uint8_t* const bytes = data();
      const uint8_t* const map = codeMap();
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
      std::memmove(data() + target, data() + source, count);
    } else if (target < source) {
      for (uint32_t i = 0; i < count; ++i)
        data()[(target + i) & kMask] = data()[(source + i) & kMask];
    } else {
      for (uint32_t i = count; i-- > 0;)
        data()[(target + i) & kMask] = data()[(source + i) & kMask];
    }
    wrote(target, count);
  }

  // Raw access by linear address, for the CPU engine and the loader.
  uint8_t* data() { return storage_.get(); }
  const uint8_t* data() const { return storage_.get(); }

  // After writing `length` bytes from `linear` through data() (wrapping at 1 MiB).
  void wrote(uint32_t linear, uint32_t length);

  // For the CPU: one byte for each byte of memory (and two more, so that a word's map
  // can be read at once at any address), nonzero where decoded code lies, all zero when
  // a CPU takes the space and again when it lets it go; and who is told of writes there
  // (nullptr before a CPU takes the space).
  uint8_t* codeMap() { return storage_.get() + kCodeMapOffset; }
  const uint8_t* codeMap() const { return storage_.get() + kCodeMapOffset; }
  void setCodeObserver(CodeWriteObserver* observer) { observer_ = observer; }

 private:
  struct FreeStorage {
    void operator()(uint8_t* storage) const;
  };
  // The bytes, then the code map; zeroed by the system as its pages are first touched.
  std::unique_ptr<uint8_t[], FreeStorage> storage_;
  CodeWriteObserver* observer_ = nullptr;
};

}  // namespace rts86
