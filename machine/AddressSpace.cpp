#include "machine/AddressSpace.h"

namespace rts86 {

AddressSpace::AddressSpace() : bytes_(new uint8_t[kSize]()), codeMap_(new uint8_t[kSize + 2]()) {}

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
