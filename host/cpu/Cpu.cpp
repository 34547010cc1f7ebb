/*
 * Puts the interpreter together and gives hosts a thin front to it. Building a CpuCore fills the
 * opcode and decoder tables, and Cpu owns that core and forwards to it for runs, interrupts and
 * ports. Host entries are kept in a map by linear address, beside a per-vector cache of lookups
 * that has to be emptied whenever the map changes.
 */
#include "host/cpu/Cpu.h"

#include <algorithm>
#include <cstdio>

#include "host/cpu/CpuCore.h"
#include "host/cpu/RunLoop.h"

namespace rts86::host {

namespace {

OpcodeTable buildOpcodeTable() {
  OpcodeTable t;
  // Filled first, so that an opcode no installer claims raises the undefined-opcode interrupt
  // instead of calling through an unset pointer.
  t.fill(&undefinedOpcode);
  installAluOps(t);
  installMoveOps(t);
  installStackOps(t);
  installControlOps(t);
  installStringOps(t);
  installShiftOps(t);
  installMulDivOps(t);
  installBcdOps(t);
  installInterruptOps(t);
  installPrefixOps(t);
  installMiscOps(t);
  install186Ops(t);
  return t;
}

}  // namespace

CpuCore::CpuCore(AddressSpace& space, Cpu& cpu)
    : mem(space.data()),
      segStarts{mem, mem, mem, mem},
      table(buildOpcodeTable()),
      decoders(buildDecoderTable()),
      memory(space),
      code(space, attentionBits),
      owner(cpu) {}

__attribute__((noinline, cold)) void codeStored(CpuCore& c, uint32_t at, uint32_t length) {
  c.code.codeWritten(at, length);
}

const char* stopReasonName(StopReason reason) {
  switch (reason) {
    case StopReason::Halted:
      return "halted";
    case StopReason::StoppedByHost:
      return "stopped by host";
    case StopReason::BudgetExhausted:
      return "instruction limit";
  }
  return "unknown";
}

Cpu::Cpu(AddressSpace& memory)
    : core_(std::make_unique<CpuCore>(memory, *this)), regs_(&core_->regs), memory_(&memory) {}
// Defined here, where CpuCore is complete, as destroying the unique_ptr requires.
Cpu::~Cpu() = default;

CallerContext Cpu::callerContext() {
  return CallerContext{core_->regs, core_->memory};
}

void Cpu::addHostEntry(uint16_t segment, uint16_t offset, HostEntryFn fn, void* context) {
  core_->entries[AddressSpace::linear(segment, offset)] = HostEntryRecord{fn, context};
  // A vector looked up earlier may be cached as no host entry, or with the old record's details;
  // key 0 forces a fresh lookup.
  for (auto& slot : core_->vectors) slot.key = 0;
}
void Cpu::addCountedHostEntry(uint16_t segment, uint16_t offset, uint16_t counterSegment,
                              uint16_t counterOffset, HostEntryFn fn, void* context) {
  HostEntryRecord record{fn, context};
  record.counted = true;
  record.counterSegment = counterSegment;
  record.counterOffset = counterOffset;
  const uint32_t at = AddressSpace::linear(counterSegment, counterOffset);
  // FFFF:000F is linear FFFFFh, so its high byte would wrap to linear 0 and counterLinear stays
  // kNoCounter; 1234:0010 gives 12350h.
  if (counterOffset != 0xFFFF && at != AddressSpace::kMask) record.counterLinear = at;
  core_->entries[AddressSpace::linear(segment, offset)] = record;
  for (auto& slot : core_->vectors) slot.key = 0;
}
void Cpu::removeHostEntry(uint16_t segment, uint16_t offset) {
  core_->entries.erase(AddressSpace::linear(segment, offset));
  // The slots hold pointers to host entry records, so none may outlive the erased one.
  for (auto& slot : core_->vectors) slot.key = 0;
}
bool Cpu::isHostEntry(uint16_t segment, uint16_t offset) const {
  return core_->entries.count(AddressSpace::linear(segment, offset)) != 0;
}
void Cpu::layHostEntry(AddressSpace& memory, uint16_t segment, uint16_t offset) {
  memory.write8(segment, offset, HOST_ENTRY_BYTE0);
  memory.write8(segment, static_cast<uint16_t>(offset + 1), HOST_ENTRY_BYTE1);
}

RunResult Cpu::run(uint64_t maxInstructions) {
  return runInstructions(*core_, maxInstructions);
}

void Cpu::requestStop() {
  core_->stopRequested.store(true, std::memory_order_relaxed);
}

void Cpu::raiseInterrupt(uint8_t vector) {
  // The host may have changed regs since the last run; without this the frame would be pushed with
  // stale arithmetic flags and a stale SS base.
  takeUpRegisterFile(*core_);
  deliverThroughVector(*core_, vector);
}

void Cpu::setIoPorts(IoPorts* ports) {
  core_->ports = ports;
}

uint64_t Cpu::instructionCount() const {
  return core_->instructions;
}

bool Cpu::interruptsHeldOff() const {
  return core_->inhibitTrap;
}

std::string Cpu::describeLocation(uint16_t segment, uint16_t offset, unsigned byteCount) const {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X ", segment, offset);
  std::string out = text;
  for (unsigned i = 0; i < byteCount; ++i) {
    // Past FFFFh the bytes continue at offset 0 of the same segment.
    std::snprintf(text, sizeof text, " %02X",
                  core_->memory.read8(segment, static_cast<uint16_t>(offset + i)));
    out += text;
  }
  return out;
}

}  // namespace rts86::host
