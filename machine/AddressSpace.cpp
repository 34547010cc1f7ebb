#include "machine/AddressSpace.h"

namespace rts86 {

AddressSpace::AddressSpace() : bytes_(new uint8_t[kSize]()) {}

}  // namespace rts86
