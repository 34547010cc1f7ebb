#pragma once
// Where the CPU enters the BIOS: the host entries of the interrupts the PC provides, laid
// in the ROM segment with the tables they point at.

#include "host/bios/Pc.h"
#include "host/cpu/Cpu.h"

namespace rts86::host {

// Lays the entries and the tables, registers the entries and points the vectors at them.
void installBios(Pc& pc, Cpu& cpu);

}  // namespace rts86::host
