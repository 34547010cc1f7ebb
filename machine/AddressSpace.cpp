#include "machine/AddressSpace.h"

#include <cstdlib>
#include <new>

namespace rts86 {

namespace {
uint8_t* zeroedStorage(size_t bytes) {
  void* storage = std::calloc(bytes, 1);
  if (storage == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(storage);
}
}  // namespace

void AddressSpace::FreeStorage::operator()(uint8_t* storage) const {
  std::free(storage);
}

// The code map has two bytes more, so that a word's marks can be read at once anywhere.
AddressSpace::AddressSpace() : storage_(zeroedStorage(kCodeMapOffset + kSize + 2)) {}

void AddressSpace::wrote(uint32_t linear, uint32_t length) {
  if (observer_ == nullptr) return;
  linear &= kMask;
  if (length >= kSize) {
    observer_->codeWritten(0, kSize);
  } else if (linear + length > kSize) {
    observer_->codeWritten(linear, kSize - linear);
    observer_->codeWritten(0, linear + length - kSize);
  } else if (length != 0) {
    observer_->codeWritten(linear, length);
  }
}

}  // namespace rts86
