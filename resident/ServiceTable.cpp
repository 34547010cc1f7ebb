#include "resident/ServiceTable.h"

#include "arith/ArithServices.h"
#include "debugger/StatementHook.h"
#include "errors/CheckServices.h"
#include "strings/StringServices.h"

namespace rts86 {

constexpr std::array<ServiceHandler, SERVICE_COUNT> kServiceHandlers = {
    svcStatement,     // 0
    svcStrAlloc,      // 1
    svcStrLocate,     // 2
    svcStrFree,       // 3
    svcStrAssign,     // 4
    svcStrCompare,    // 5
    svcStrConcat,     // 6
    svcLongMul,       // 7
    svcLongMul,       // 8
    svcLongMul,       // 9
    svcLongDiv,       // 10
    svcRealToLong,    // 11
    svcRealToLong,    // 12
    svcRealToLong,    // 13
    svcEnterCheck,    // 14
    svcErrIndex,      // 15
    svcErrSubstring,  // 16
    svcRealToLong,    // 17
    svcLongToReal,    // 18
    svcRealNeg,       // 19
    svcRealAdd,       // 20
    svcRealSub,       // 21
    svcRealMul,       // 22
    svcRealDiv,       // 23
    svcRealCmp,       // 24
    svcDoubleToLong,  // 25
    svcLongToDouble,  // 26
    svcDoubleNeg,     // 27
    svcDoubleAdd,     // 28
    svcDoubleSub,     // 29
    svcDoubleMul,     // 30
    svcDoubleDiv,     // 31
    svcDoubleCmp,     // 32
    svcDoubleToReal,  // 33
    svcRealToDouble,  // 34
    svcRealSub,       // 35
    svcRealSub,       // 36
    svcRealSub,       // 37
    svcRealSub,       // 38
    svcRealSub,       // 39
    svcRealSub,       // 40
    svcExit,          // 41
    svcBreak,         // 42
};

}  // namespace rts86
