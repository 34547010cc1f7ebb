#include "host/dos/ParentRegisters.h"

#include <array>

#include "host/dos/ProgramSegmentPrefix.h"

namespace rts86::host {
namespace {

constexpr uint8_t TERMINATE_VECTOR = 0x22;

// Pushed after the interrupt frame, in this order.
constexpr std::array<Reg16, 7> SAVED_WORDS{Reg16::AX, Reg16::BX, Reg16::CX, Reg16::DX,
                                           Reg16::SI, Reg16::DI, Reg16::BP};

}  // namespace

void saveParentRegisters(AddressSpace& memory, uint16_t parentPsp, const Registers& regs) {
  const uint16_t ss = regs.ss();
  uint16_t sp = regs.sp();
  auto push = [&](uint16_t value) {
    sp = static_cast<uint16_t>(sp - 2);
    memory.write16(ss, sp, value);
  };
  push(regs.flags);
  push(regs.cs());
  push(regs.ip);
  for (Reg16 r : SAVED_WORDS) push(regs[r]);
  push(regs.ds());
  push(regs.es());
  memory.write16(parentPsp, psp::SAVED_STACK, sp);
  memory.write16(parentPsp, psp::SAVED_STACK + 2, ss);
}

void restoreSavedRegisters(AddressSpace& memory, uint16_t parentPsp, Registers& regs) {
  const uint16_t ss = memory.read16(parentPsp, psp::SAVED_STACK + 2);
  uint16_t sp = memory.read16(parentPsp, psp::SAVED_STACK);
  auto pop = [&] {
    const uint16_t value = memory.read16(ss, sp);
    sp = static_cast<uint16_t>(sp + 2);
    return value;
  };
  regs.es() = pop();
  regs.ds() = pop();
  for (auto r = SAVED_WORDS.rbegin(); r != SAVED_WORDS.rend(); ++r) regs[*r] = pop();
  (void)pop();  // IP and CS: the return goes through vector 22h instead
  (void)pop();
  regs.flags = pop();
  regs.ss() = ss;
  regs.sp() = sp;
  regs.ip = memory.read16(0, TERMINATE_VECTOR * 4);
  regs.cs() = memory.read16(0, TERMINATE_VECTOR * 4 + 2);
  regs.set(flag::CF, false);
}

}  // namespace rts86::host
