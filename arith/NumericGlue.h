#pragma once
// How the DOUBLE and conversion services hand values to the numeric library: each
// operand leaves the client's stack word by word into operandBuffer of the ScratchArea,
// from where the library reads it; a DOUBLE or REAL result is packed into operandBuffer
// and loaded from there into the registers. The overflow report is written while a
// result is packed, before it reaches the registers.

#include <cstdint>

#include "arith/Double.h"
#include "machine/CallerContext.h"

namespace rts86 {

class Resident;

namespace numeric_glue {

// Pop one operand (4 words for a DOUBLE, 2 for a REAL or a LONG) into operandBuffer and
// read it there. Each fetch first keeps the glue's return word in glueReturn.
DoubleValue fetchDouble(const Resident& r, CallerContext& ctx);
DoubleValue fetchReal(const Resident& r, CallerContext& ctx);
int32_t fetchLong(const Resident& r, CallerContext& ctx);

// Word 3 of the DOUBLE in operandBuffer: the sign and exponent word of the last fetch.
uint16_t fetchedSignExponentWord(const Resident& r);

// A DOUBLE result: packed (reporting an overflow) into operandBuffer, then loaded into
// AX, DX, CX and BX.
void deliverDouble(const Resident& r, CallerContext& ctx, const DoubleValue& value);
// A REAL result: reported if it overflowed, put into operandBuffer, loaded into DX:AX.
void deliverReal(const Resident& r, CallerContext& ctx, const Packed<uint32_t>& real);
// A LONG result: reported if it overflowed, loaded into DX:AX.
void deliverLong(const Resident& r, CallerContext& ctx, const Packed<uint32_t>& n);

}  // namespace numeric_glue
}  // namespace rts86
