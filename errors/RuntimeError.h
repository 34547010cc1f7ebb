#pragma once
// The run-time errors: a reverse-video banner and a stop in the debugger in error mode,
// from which the program cannot be resumed; and the two ways a client program ends.

#include <cstdint>

#include "machine/CallerContext.h"
#include "resident/Leave.h"

namespace rts86 {

class Resident;

enum class RuntimeError : uint8_t {
  ERR_STACK_OVERFLOW,
  ERR_ARRAY_INDEX,
  ERR_SUBSTRING,
  ERR_PARAMETER_COUNT,
  ERR_REAL_OVERFLOW,
  ERR_DOUBLE_OVERFLOW,
};

constexpr uint16_t STACK_LIMIT = 0x100;
constexpr uint16_t ERROR_STACK_FLOOR = 100;
constexpr uint8_t QUIT_STATUS = 4;

// Prints the banner of `error`, sets the error-stop bit of the mode flags and enters the
// debugger's stop at returnTarget with the context's BX and BP. The raising service has
// removed its stack operands and left BX and BP as the client passed them.
Leave raiseRuntimeError(const Resident& r, CallerContext& ctx, RuntimeError error);

// Raises SP to ERROR_STACK_FLOOR when it lies at or below it, then raises
// ERR_STACK_OVERFLOW.
Leave raiseStackOverflow(const Resident& r, CallerContext& ctx);

// Resets the countdown and the mode flags for the next program, then ends the client
// with the status (DOS 4Ch).
Leave exitClient(const Resident& r, uint8_t status);

}  // namespace rts86
