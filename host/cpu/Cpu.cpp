#include "host/cpu/Cpu.h"

#include <cstdio>
#include <unordered_map>

namespace rts86::host {

// First version: the API only; the interpreter follows.
struct CpuCore {
  explicit CpuCore(AddressSpace& m) : memory(m) {}
  AddressSpace& memory;
  Registers regs;
  struct Entry {
    HostEntryFn fn;
    void* context;
  };
  std::unordered_map<uint32_t, Entry> entries;
  std::atomic<bool> stopRequested{false};
  uint64_t instructions = 0;
};

const char* stopReasonName(StopReason reason) {
  switch (reason) {
    case StopReason::Halted:
      return "halted";
    case StopReason::StoppedByHost:
      return "stopped by host";
    case StopReason::BudgetExhausted:
      return "instruction limit";
  }
  return "?";
}

Cpu::Cpu(AddressSpace& memory) : core_(std::make_unique<CpuCore>(memory)) {}
Cpu::~Cpu() = default;

Registers& Cpu::regs() {
  return core_->regs;
}
const Registers& Cpu::regs() const {
  return core_->regs;
}
AddressSpace& Cpu::memory() {
  return core_->memory;
}
CallerContext Cpu::callerContext() {
  return CallerContext{core_->regs, core_->memory};
}

void Cpu::addHostEntry(uint16_t segment, uint16_t offset, HostEntryFn fn, void* context) {
  core_->entries[AddressSpace::linear(segment, offset)] = {fn, context};
}
void Cpu::removeHostEntry(uint16_t segment, uint16_t offset) {
  core_->entries.erase(AddressSpace::linear(segment, offset));
}
bool Cpu::isHostEntry(uint16_t segment, uint16_t offset) const {
  return core_->entries.count(AddressSpace::linear(segment, offset)) != 0;
}
void Cpu::layHostEntry(AddressSpace& memory, uint16_t segment, uint16_t offset) {
  memory.write8(segment, offset, HOST_ENTRY_BYTE0);
  memory.write8(segment, static_cast<uint16_t>(offset + 1), HOST_ENTRY_BYTE1);
}

RunResult Cpu::run(uint64_t) {
  RunResult result;
  result.reason = StopReason::BudgetExhausted;
  result.cs = core_->regs.cs();
  result.ip = core_->regs.ip;
  return result;
}

void Cpu::requestStop() {
  core_->stopRequested.store(true, std::memory_order_relaxed);
}

void Cpu::raiseInterrupt(uint8_t) {}

uint64_t Cpu::instructionCount() const {
  return core_->instructions;
}

std::string Cpu::describeLocation(uint16_t segment, uint16_t offset, unsigned byteCount) const {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X ", segment, offset);
  std::string out = text;
  for (unsigned i = 0; i < byteCount; ++i) {
    std::snprintf(text, sizeof text, " %02X",
                  core_->memory.read8(segment, static_cast<uint16_t>(offset + i)));
    out += text;
  }
  return out;
}

}  // namespace rts86::host
