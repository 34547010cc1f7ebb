// Interrupt 15h, the system services, as a PC/AT with 640 KiB and no extended memory.

#include "host/bios/BiosFunctions.h"

namespace rts86::host {
namespace {

constexpr uint8_t WAIT_ANY_EVENT = 0;
constexpr uint8_t WAIT_ON_PORT = 0x10;
constexpr uint64_t TICK_MICROSECONDS = 54925;

// 41h: AL's low bits the condition on a byte (ES:DI, or port DX with bit 4), BH the value
// or mask, BL the time-out in ticks (0: one tick here, as nothing else could end it).
bool conditionHolds(Pc& pc, const Registers& r) {
  const uint8_t condition = al(r) & 0x07;
  if (condition == WAIT_ANY_EVENT) return false;
  const uint8_t value =
      (al(r) & WAIT_ON_PORT) ? pc.ports().in8(r.dx()) : pc.memory().read8(r.es(), r.di());
  switch (condition) {
    case 1:
      return value == bh(r);
    case 2:
      return value != bh(r);
    case 3:
      return (value & bh(r)) != 0;
    case 4:
      return (value & bh(r)) == 0;
    default:
      return false;
  }
}

EntryOutcome waitOnEvent(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  if (!conditionHolds(pc, r)) {
    pc.idleFor(uint64_t{bl(r) == 0 ? 1u : bl(r)} * TICK_MICROSECONDS);
  }
  r.set(flag::CF, al(r) != WAIT_ANY_EVENT && !conditionHolds(pc, r));
  return EntryOutcome::resume();
}

EntryOutcome elapsedTimeWait(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  pc.idleFor(uint64_t{r.cx()} << 16 | r.dx());
  r.set(flag::CF, false);
  return EntryOutcome::resume();
}

EntryOutcome extendedMemorySize(Pc&, Cpu& cpu) {
  cpu.regs().ax() = 0;
  cpu.regs().set(flag::CF, false);
  return EntryOutcome::resume();
}

EntryOutcome configuration(Pc&, Cpu& cpu) {
  Registers& r = cpu.regs();
  r.es() = Pc::ROM_SEGMENT;
  r.bx() = rom::CONFIGURATION_TABLE;
  setAh(r, 0);
  r.set(flag::CF, false);
  return EntryOutcome::resume();
}

constexpr std::pair<uint8_t, BiosFunction> kProvided[] = {
    {0x41, waitOnEvent},
    {0x86, elapsedTimeWait},
    {0x88, extendedMemorySize},
    {0xC0, configuration},
};
constexpr auto kTable = functionTable(kProvided);

}  // namespace

BiosFunction systemFunction(uint8_t number) {
  return kTable[number];
}

}  // namespace rts86::host
