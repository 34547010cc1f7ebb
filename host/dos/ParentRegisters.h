#pragma once
// A parent's registers while its child runs, kept as DOS keeps them: pushed on the
// parent's own stack (an interrupt frame, then AX, BX, CX, DX, SI, DI, BP, DS, ES) with
// the stack's SS:SP in the parent's prefix at 2Eh.

#include <cstdint>

#include "machine/AddressSpace.h"
#include "machine/Registers.h"

namespace rts86::host {

// Pushes `regs` (CS:IP the return address of the 4Bh call) on their stack and records
// SS:SP in the prefix at `parentPsp`.
void saveParentRegisters(AddressSpace& memory, uint16_t parentPsp, const Registers& regs);

// Takes the registers back from the stack the prefix at `parentPsp` names. The parent goes
// on at vector 22h (its return address, put back from the child's prefix), CF clear.
void restoreSavedRegisters(AddressSpace& memory, uint16_t parentPsp, Registers& regs);

}  // namespace rts86::host
