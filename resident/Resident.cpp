#include "resident/Resident.h"

#include "debugger/StatementHook.h"

namespace rts86 {

Leave Resident::statementEntry(CallerContext& ctx) const {
  return statementInterrupt(*this, ctx);
}

}  // namespace rts86
