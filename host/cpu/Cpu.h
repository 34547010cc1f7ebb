#pragma once
// The 8086 interpreter (with the 80186 additions) that runs the client programs.
//
// The interpreter owns the register file and works on the machine's one address space
// in place. Interrupts are delivered inside it, as the processor delivers them: push
// FLAGS, CS and IP, clear IF and TF, load CS:IP from the vector table (vector n at
// linear 4n).
//
// Host entries are addresses where control passes to C++. The host lays the two
// HOST_ENTRY bytes there (layHostEntry) and registers a function for the address:
//   - when an interrupt is raised (INT n, INT 3, INTO, or one of the processor's own:
//     divide error, single step, BOUND, undefined opcode) and its vector points exactly
//     at a registered entry, the entry is called directly, without a frame: regs.cs:ip is
//     the return address and regs.flags the flags from before the interrupt (IF and TF
//     not cleared);
//   - when execution reaches an entry any other way (a far call after PUSHF, an IRET
//     into it, a handler chaining to the old vector), an interrupt frame is on the stack:
//     IP, CS and FLAGS are popped from it (as IRET does) and then the entry is called, so
//     it sees the same as above.
// The entry reads and writes the registers and memory directly (every register, CS:IP
// and SS:SP included, is taken up again after it); its EntryOutcome says how the run goes
// on. An entry may register or remove entries and call raiseInterrupt() or requestStop(),
// but not run().
//
// The CPU runs code it has decoded once (DecodedCode.h). Any store into it takes effect
// from the next instruction: the program's own, and the host's through AddressSpace's
// write8/write16; a write through AddressSpace::data() must be followed by wrote().

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/cpu/IoPorts.h"
#include "machine/AddressSpace.h"
#include "machine/CallerContext.h"
#include "machine/HostEntry.h"
#include "machine/Registers.h"

namespace rts86::host {

class Cpu;
struct CpuCore;

// How a host entry leaves.
struct EntryOutcome {
  enum class Action : uint8_t {
    Continue,        // go on at regs.cs:regs.ip with the registers as the entry left them
    RaiseInterrupt,  // deliver interrupt `vector` now through the vector table (frame
                     // pushed), regs.cs:regs.ip the return address
    Stop,            // end the run: run() returns StopReason::StoppedByHost
  };
  Action action = Action::Continue;
  uint8_t vector = 0;

  static constexpr EntryOutcome resume() { return {Action::Continue, 0}; }
  static constexpr EntryOutcome raise(uint8_t n) { return {Action::RaiseInterrupt, n}; }
  static constexpr EntryOutcome stop() { return {Action::Stop, 0}; }
};

// A host entry: called with the context given at registration and the CPU.
using HostEntryFn = EntryOutcome (*)(void* context, Cpu& cpu);

enum class StopReason : uint8_t {
  Halted,           // HLT: no interrupt can end the wait here
  StoppedByHost,    // an entry returned EntryOutcome::stop(), or requestStop() was called
  BudgetExhausted,  // maxInstructions instructions ran
};

// Name of a stop reason, for messages: "halted", "stopped by host", "instruction limit".
const char* stopReasonName(StopReason reason);

struct RunResult {
  StopReason reason = StopReason::BudgetExhausted;
  // Where it stopped: for Halted the address of the HLT instruction itself; otherwise the
  // next instruction to run (regs.cs:regs.ip).
  uint16_t cs = 0;
  uint16_t ip = 0;
  uint64_t instructions = 0;  // instructions executed by this run() call
};

class Cpu {
 public:
  // The registers start as after reset on a zeroed machine: all zero but FLAGS (0002h),
  // which the caller sets up with CS:IP and SS:SP before run().
  explicit Cpu(AddressSpace& memory);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  Registers& regs() { return *regs_; }
  const Registers& regs() const { return *regs_; }
  AddressSpace& memory() { return *memory_; }
  // The view the module's handlers take: the register file and memory, copied nowhere.
  CallerContext callerContext();

  // Registers `fn` for the entry at segment:offset (the linear address is what counts).
  // Registering an address again replaces its function. The caller lays the bytes.
  void addHostEntry(uint16_t segment, uint16_t offset, HostEntryFn fn, void* context);
  // As addHostEntry, for an entry whose common case is one decrement in memory: when it
  // is reached and the word at counterSegment:counterOffset less one is still above 0 (as
  // a signed word), the CPU stores that and goes on at once, as if `fn` had made the one
  // store and returned resume(), registers and flags untouched; otherwise it calls `fn`,
  // which finds the word as it was.
  void addCountedHostEntry(uint16_t segment, uint16_t offset, uint16_t counterSegment,
                           uint16_t counterOffset, HostEntryFn fn, void* context);
  void removeHostEntry(uint16_t segment, uint16_t offset);
  bool isHostEntry(uint16_t segment, uint16_t offset) const;
  // Lays the two HOST_ENTRY bytes at segment:offset.
  static void layHostEntry(AddressSpace& memory, uint16_t segment, uint16_t offset);

  // Runs until an entry asks to stop, requestStop() is seen, HLT, or maxInstructions
  // instructions have run. Each repetition of a repeated string instruction counts as one
  // instruction, and the run can end between two of them: CS:IP is then at the
  // instruction's first prefix and CX counted down, and the next run() resumes it. A
  // redundant prefix (a second of its kind: segment, repeat or LOCK) counts as one too;
  // an instruction's prefixes are never split, so they may carry the count past
  // maxInstructions by their number. The time of a run is thus bounded by its budget. A
  // host entry call counts as part of the instruction that reached it.
  RunResult run(uint64_t maxInstructions);

  // Asks the running run() to return (StopReason::StoppedByHost) soon. Safe from a host
  // entry, another thread or a signal handler. A request made while no run() is going
  // ends the next run() before its first instruction.
  void requestStop();

  // Delivers interrupt `vector` now, as the processor does, with regs.cs:regs.ip as the
  // return address: pushes the frame and loads CS:IP from the vector table. Meant for the
  // host between runs; execution reaching a host entry this way takes the frame apart.
  void raiseInterrupt(uint8_t vector);

  // The devices that IN and OUT reach; nullptr (the default): every port reads FFh and
  // writes are dropped. The CPU does not own them; regs.cs:regs.ip is the instruction
  // after the IN or OUT while they are called.
  void setIoPorts(IoPorts* ports);

  // Instructions executed by all run() calls so far.
  uint64_t instructionCount() const;

  // Whether the last instruction run() ran loaded a segment register (MOV or POP): the
  // processor takes no interrupt before the instruction after it, so that SS and SP
  // change together, and a host delivering a hardware interrupt between runs waits.
  bool interruptsHeldOff() const;

  // "1234:0005  F4 90 90 90 90 90": the address and the bytes from there, for reports.
  std::string describeLocation(uint16_t segment, uint16_t offset, unsigned byteCount = 6) const;

 private:
  std::unique_ptr<CpuCore> core_;
  // The core's, kept here so that host entries reach them without a call.
  Registers* const regs_;
  AddressSpace* const memory_;
};

}  // namespace rts86::host
