// Interrupt 16h on the BIOS keyboard buffer.

#include "host/bios/BiosDataArea.h"
#include "host/bios/BiosFunctions.h"

namespace rts86::host {
namespace {

constexpr uint8_t BUFFER_FULL = 1;

EntryOutcome readKey(Pc& pc, Cpu& cpu) {
  pc.refreshDisplay();
  const auto key = pc.keyboard().wait();
  if (!key) {
    // No key will come: the program ends as one waiting at DOS's console does.
    pc.kernel().endProcess(EndCause::inputUsedUp, 0);
    return EntryOutcome::stop();
  }
  cpu.regs().ax() = *key;
  return EntryOutcome::resume();
}

EntryOutcome keyStatus(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  pc.refreshDisplayIfDue();
  const auto key = pc.keyboard().peek();
  if (key) r.ax() = *key;
  r.set(flag::ZF, !key.has_value());
  return EntryOutcome::resume();
}

EntryOutcome shiftFlags(Pc& pc, Cpu& cpu) {
  setAl(cpu.regs(), pc.memory().read8(bda::SEGMENT, bda::SHIFT_FLAGS));
  return EntryOutcome::resume();
}

EntryOutcome extendedShiftFlags(Pc& pc, Cpu& cpu) {
  cpu.regs().ax() = makeWord(pc.memory().read8(bda::SEGMENT, bda::SHIFT_FLAGS2),
                             pc.memory().read8(bda::SEGMENT, bda::SHIFT_FLAGS));
  return EntryOutcome::resume();
}

EntryOutcome storeKey(Pc& pc, Cpu& cpu) {
  Registers& r = cpu.regs();
  setAl(r, pc.keyboard().push(r.cx()) ? 0 : BUFFER_FULL);
  return EntryOutcome::resume();
}

constexpr std::pair<uint8_t, BiosFunction> kProvided[] = {
    {0x00, readKey}, {0x01, keyStatus}, {0x02, shiftFlags},         {0x05, storeKey},
    {0x10, readKey}, {0x11, keyStatus}, {0x12, extendedShiftFlags},
};
constexpr auto kTable = functionTable(kProvided);

}  // namespace

BiosFunction keyboardFunction(uint8_t number) {
  return kTable[number];
}

}  // namespace rts86::host
