#pragma once
// The LONG, REAL and DOUBLE services and the conversions.

#include "machine/CallerContext.h"
#include "resident/Leave.h"

namespace rts86 {

class Resident;

Leave svcLongMul(const Resident& r, CallerContext& ctx);       // 7, 8, 9
Leave svcLongDiv(const Resident& r, CallerContext& ctx);       // 10
Leave svcRealToLong(const Resident& r, CallerContext& ctx);    // 11, 12, 13, 17
Leave svcLongToReal(const Resident& r, CallerContext& ctx);    // 18
Leave svcRealNeg(const Resident& r, CallerContext& ctx);       // 19
Leave svcRealAdd(const Resident& r, CallerContext& ctx);       // 20
Leave svcRealSub(const Resident& r, CallerContext& ctx);       // 21, 35 to 40
Leave svcRealMul(const Resident& r, CallerContext& ctx);       // 22
Leave svcRealDiv(const Resident& r, CallerContext& ctx);       // 23
Leave svcRealCmp(const Resident& r, CallerContext& ctx);       // 24
Leave svcDoubleToLong(const Resident& r, CallerContext& ctx);  // 25
Leave svcLongToDouble(const Resident& r, CallerContext& ctx);  // 26
Leave svcDoubleNeg(const Resident& r, CallerContext& ctx);     // 27
Leave svcDoubleAdd(const Resident& r, CallerContext& ctx);     // 28
Leave svcDoubleSub(const Resident& r, CallerContext& ctx);     // 29
Leave svcDoubleMul(const Resident& r, CallerContext& ctx);     // 30
Leave svcDoubleDiv(const Resident& r, CallerContext& ctx);     // 31
Leave svcDoubleCmp(const Resident& r, CallerContext& ctx);     // 32
Leave svcDoubleToReal(const Resident& r, CallerContext& ctx);  // 33
Leave svcRealToDouble(const Resident& r, CallerContext& ctx);  // 34

}  // namespace rts86
