/*
 * Finishes out of line the stores and pushes that inlined handler endings hand over.
 */
#include "host/cpu/DecodedStores.h"

namespace rts86::host {

__attribute__((noinline)) uint16_t proceedAfterCodeStore(CpuCore& c, const Decoded& d, uint32_t ip,
                                                         uint32_t at, uint32_t length) {
  // Comes first so that proceed<true> sees the attention bits it raises.
  codeStored(c, at, length);
  return proceed<true>(c, d, ip);
}

__attribute__((noinline)) uint16_t storeWrappedAndProceed(CpuCore& c, const Decoded& d, uint32_t ip,
                                                          uint32_t base, uint16_t off, uint16_t v) {
  // At off FFFFh the high byte goes to offset 0 of the segment.
  store16(c, base, off, v);
  return proceed<true>(c, d, ip);
}

__attribute__((noinline)) uint16_t pushAndProceedOutOfLine(CpuCore& c, const Decoded& d,
                                                           uint32_t ip, uint16_t v) {
  // Lowers SP itself, so the caller must not have done so.
  return pushAndProceed(c, d, ip, v);
}

}  // namespace rts86::host
