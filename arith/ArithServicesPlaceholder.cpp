// Placeholder until the arithmetic services are built: each returns as an unknown service.
#include "arith/ArithServices.h"
#include "arith/NumericImage.h"
#include "resident/Resident.h"

namespace rts86 {

#define RTS86_PLACEHOLDER(name) \
  Leave name(const Resident& r, CallerContext& ctx) { return r.returnToClient(ctx); }
RTS86_PLACEHOLDER(svcLongMul)
RTS86_PLACEHOLDER(svcLongDiv)
RTS86_PLACEHOLDER(svcRealToLong)
RTS86_PLACEHOLDER(svcLongToReal)
RTS86_PLACEHOLDER(svcRealNeg)
RTS86_PLACEHOLDER(svcRealAdd)
RTS86_PLACEHOLDER(svcRealSub)
RTS86_PLACEHOLDER(svcRealMul)
RTS86_PLACEHOLDER(svcRealDiv)
RTS86_PLACEHOLDER(svcRealCmp)
RTS86_PLACEHOLDER(svcDoubleToLong)
RTS86_PLACEHOLDER(svcLongToDouble)
RTS86_PLACEHOLDER(svcDoubleNeg)
RTS86_PLACEHOLDER(svcDoubleAdd)
RTS86_PLACEHOLDER(svcDoubleSub)
RTS86_PLACEHOLDER(svcDoubleMul)
RTS86_PLACEHOLDER(svcDoubleDiv)
RTS86_PLACEHOLDER(svcDoubleCmp)
RTS86_PLACEHOLDER(svcDoubleToReal)
RTS86_PLACEHOLDER(svcRealToDouble)
#undef RTS86_PLACEHOLDER

void layNumericImage(AddressSpace&, uint16_t) {}

}  // namespace rts86
