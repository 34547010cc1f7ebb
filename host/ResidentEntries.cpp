#include "host/ResidentEntries.h"

#include "resident/ResidentImage.h"
#include "resident/ResidentLayout.h"

namespace rts86::host {
namespace {

// How the CPU goes on after a call into the module, by its Leave. A program ended by
// the module (or under it) has been recorded by the kernel already.
constexpr EntryOutcome kAfterLeave[] = {
    EntryOutcome::resume(),  // Leave::toClient: at regs.cs:ip
    EntryOutcome::stop(),    // Leave::ended
    EntryOutcome::raise(0),  // Leave::divideError: interrupt 0 at the service's return
};
static_assert(static_cast<int>(Leave::toClient) == 0 && static_cast<int>(Leave::ended) == 1 &&
              static_cast<int>(Leave::divideError) == 2);

EntryOutcome afterLeave(Leave leave) {
  return kAfterLeave[static_cast<uint8_t>(leave)];
}

EntryOutcome serviceEntry(void* context, Cpu& cpu) {
  CallerContext ctx{cpu.regs(), cpu.memory()};
  return afterLeave(static_cast<const Resident*>(context)->serviceEntry(ctx));
}

// Before every statement of the client: kept to the module's call and the mapping.
EntryOutcome statementEntry(void* context, Cpu& cpu) {
  CallerContext ctx{cpu.regs(), cpu.memory()};
  return afterLeave(static_cast<const Resident*>(context)->statementEntry(ctx));
}

EntryOutcome startupEntry(void* context, Cpu&) {
  const auto& startup = *static_cast<const ResidentStartup*>(context);
  return afterLeave(rts86::startup(*startup.memory, *startup.dos, startup.psp));
}

}  // namespace

void attachStartupEntry(Cpu& cpu, const ResidentStartup& startup, uint16_t codeSegment) {
  cpu.addHostEntry(codeSegment, layout::STARTUP_ENTRY, startupEntry,
                   const_cast<ResidentStartup*>(&startup));
}

void detachStartupEntry(Cpu& cpu, uint16_t codeSegment) {
  cpu.removeHostEntry(codeSegment, layout::STARTUP_ENTRY);
}

void attachResidentEntries(Cpu& cpu, const Resident& resident) {
  auto* context = const_cast<Resident*>(&resident);
  cpu.addHostEntry(resident.codeSegment(), layout::SERVICE_ENTRY, serviceEntry, context);
  // The statement interrupt's fast path is the countdown's decrement alone: the CPU
  // makes it, and calls the entry where the countdown runs out.
  cpu.addCountedHostEntry(resident.codeSegment(), layout::STATEMENT_ENTRY, resident.codeSegment(),
                          layout::debug_state::COUNTDOWN, statementEntry, context);
}

}  // namespace rts86::host
