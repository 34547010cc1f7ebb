// Interrupt 1Ah: the timer's tick count and the real-time clock, from the PC's clock.

#include "host/bios/BiosDataArea.h"
#include "host/bios/BiosFunctions.h"

namespace rts86::host {
namespace {

uint8_t bcd(unsigned value) {
  return static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10);
}

EntryOutcome readTicks(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  AddressSpace& memory = pc.memory();
  r.dx() = memory.read16(bda::SEGMENT, bda::TICKS);
  r.cx() = memory.read16(bda::SEGMENT, bda::TICKS + 2);
  setAl(r, memory.read8(bda::SEGMENT, bda::MIDNIGHT));
  memory.write8(bda::SEGMENT, bda::MIDNIGHT, 0);  // reading it clears it
  return EntryOutcome::resume();
}

EntryOutcome setTicks(Pc& pc, Cpu& cpu) {
  const Registers& r = cpu.regs();
  pc.memory().write16(bda::SEGMENT, bda::TICKS, r.dx());
  pc.memory().write16(bda::SEGMENT, bda::TICKS + 2, r.cx());
  pc.memory().write8(bda::SEGMENT, bda::MIDNIGHT, 0);
  return EntryOutcome::resume();
}

EntryOutcome readClockTime(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  const LocalTime now = pc.localTime();
  r.cx() = makeWord(bcd(now.hour), bcd(now.minute));
  r.dx() = makeWord(bcd(now.second), 0);
  r.set(flag::CF, false);
  return EntryOutcome::resume();
}

EntryOutcome readClockDate(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  const LocalTime now = pc.localTime();
  r.cx() = makeWord(bcd(now.year / 100u), bcd(now.year % 100u));
  r.dx() = makeWord(bcd(now.month), bcd(now.day));
  r.set(flag::CF, false);
  return EntryOutcome::resume();
}

// Setting the real-time clock is accepted; the host's clock is not changed.
EntryOutcome setClock(Pc&, Cpu& cpu) {
  cpu.regs().set(flag::CF, false);
  return EntryOutcome::resume();
}

constexpr std::pair<uint8_t, BiosFunction> kProvided[] = {
    {0x00, readTicks}, {0x01, setTicks},      {0x02, readClockTime},
    {0x03, setClock},  {0x04, readClockDate}, {0x05, setClock},
};
constexpr auto kTable = functionTable(kProvided);

}  // namespace

BiosFunction timeFunction(uint8_t number) {
  return kTable[number];
}

}  // namespace rts86::host
