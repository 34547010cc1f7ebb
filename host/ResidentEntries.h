#pragma once
// Where the CPU enters an installed copy of the module: its service entry (interrupt
// 60h) and its statement entry (interrupt 61h), and, once, its start-up.

#include "host/cpu/Cpu.h"
#include "resident/Dos.h"
#include "resident/Resident.h"

namespace rts86::host {

// The program's first run: the entry its code segment's first instruction jumps to.
struct ResidentStartup {
  AddressSpace* memory;
  Dos* dos;
  uint16_t psp;
};
void attachStartupEntry(Cpu& cpu, const ResidentStartup& startup, uint16_t codeSegment);
void detachStartupEntry(Cpu& cpu, uint16_t codeSegment);

// Registers the service and statement entries of an installed copy; `resident` must
// outlive the registration.
void attachResidentEntries(Cpu& cpu, const Resident& resident);

}  // namespace rts86::host
