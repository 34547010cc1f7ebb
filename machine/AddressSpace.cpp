#include "machine/AddressSpace.h"

#include <cstdlib>
#include <new>

namespace rts86 {

namespace {
uint8_t* zeroedMap(size_t bytes) {
  void* map = std::calloc(bytes, 1);
  if (map == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(map);
}
}  // namespace

void AddressSpace::FreeMap::operator()(uint8_t* map) const {
  std::free(map);
}

AddressSpace::AddressSpace() : bytes_(new uint8_t[kSize]()), codeMap_(zeroedMap(kSize + 2)) {}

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
