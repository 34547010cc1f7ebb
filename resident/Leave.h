#pragma once
// How a call into the module leaves. The paths that never return to the client (a
// run-time error's stop that ends in the quit key, the exit, an installation) are
// values of this type, never exceptions: nothing may unwind through the CPU engine.

#include <cstdint>

namespace rts86 {

enum class [[nodiscard]] Leave : uint8_t {
  // Back to the client: it continues at regs.cs:regs.ip with the context's registers.
  toClient,
  // The client program is over: it was ended through Dos::terminate or
  // Dos::keepResident, or the console's input ended under it. Registers mean nothing.
  ended,
  // The processor's divide error, raised at the service call: interrupt 0 is to be
  // delivered with regs.cs:regs.ip (the service's return address) as its return address.
  divideError,
};

}  // namespace rts86
