#pragma once
// The whole machine: one address space, the CPU, our DOS kernel, the installed copies of
// the resident module, and the run loop that runs one program after another on it, as
// at a DOS prompt.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/DebuggerWatch.h"
#include "host/PacedConsole.h"
#include "host/bios/Pc.h"
#include "host/console/ConsoleDevice.h"
#include "host/cpu/Cpu.h"
#include "host/dos/Kernel.h"
#include "host/dos/ModuleDos.h"
#include "machine/AddressSpace.h"
#include "resident/Resident.h"

namespace rts86::host {

// A program file: the name it was found by (its extension and last component matter)
// and its bytes.
struct ProgramFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// How a run ended.
enum class RunEnd : uint8_t {
  exited,               // the program ended normally; `code` is its return code
  keptResident,         // it ended through interrupt 27h
  ctrlBreak,            // Ctrl-C ended it (default interrupt 23h handling)
  divideOverflow,       // the divide error's default handler ended it
  inputUsedUp,          // it waited for a key and the console had none left
  errorStopUnanswered,  // a run-time error's stop found no key; `message` says which, where
  fault,                // the emulation cannot go on; `message` says where and why
  instructionLimit,     // the machine's instruction limit was reached
  stopRequested,        // the user asked, from the terminal, to stop it
  outputFailed,         // its output could no longer be written; `message` says why
  loadFailed,           // the file could not be loaded; `message` says why
  memoryDestroyed,      // a program before destroyed the memory chain, so nothing can be
                        // loaded; `message` says where
};

struct RunOutcome {
  RunEnd end = RunEnd::exited;
  uint8_t code = 0;
  std::string message;
};

// One installed copy of the module: the view its entries call, and where it lies.
struct InstalledResident {
  Resident resident;
  uint16_t psp = 0;
};

class Machine {
 public:
  // The PC's options: the fixed clock and no display by default, as tests want it.
  Machine(ConsoleDevice& console, std::ostream& diagnostics, PcOptions pc = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Installs a copy of the module as its program would be run from the prompt: a process
  // in the first free memory, its image laid, its start-up run on the CPU; it stays
  // resident and takes vectors 60h and 61h. nullopt on success, else why it failed.
  std::optional<std::string> installResident();

  // Loads and runs a program until it ends, its arguments forming the command tail (at
  // most 126 characters with their blanks). A program that did not stay resident and
  // left the resident's vectors (60h, 61h) pointing elsewhere has them put back, with a
  // line on the diagnostics stream: nothing it pointed them at outlives it. The memory
  // chain must be whole for a program to be loaded.
  RunOutcome run(const ProgramFile& program, const std::vector<std::string>& args);

  // The instructions the machine may run in all, counted across runs.
  void setInstructionLimit(uint64_t limit) { instructionLimit_ = limit; }

  // Every program starts as if the blank had been pressed at its first statement: it
  // stops only for a key pressed while it runs, the break service or a run-time error.
  void setStartInRunMode(bool on) { startInRunMode_ = on; }
  // What the host notes of the debugger beside the module, and its source lines.
  DebuggerWatch& debuggerWatch() { return debuggerWatch_; }

  AddressSpace& memory() { return memory_; }
  Cpu& cpu() { return cpu_; }
  Kernel& kernel() { return kernel_; }
  ConsoleDevice& console() { return console_; }
  Pc& pc() { return pc_; }
  // The copies installed so far, oldest first; the last one holds the vectors.
  const std::deque<InstalledResident>& residents() const { return residents_; }

 private:
  void startAt(uint16_t psp, uint16_t cs, uint16_t ip, uint16_t ss, uint16_t sp);
  RunOutcome runUntilEnd();
  // Runs slices of the program, each followed by one look up from it (lookUp), until
  // that look finds the run over.
  RunOutcome runUntilStop();
  // Between two slices: the output shown now and then, its failure, the program's end,
  // a fault, a stop asked for. The outcome once the run is over.
  std::optional<RunOutcome> lookUp(const RunResult& slice);
  RunOutcome endOf(const ProgramEnd& end) const;
  // The vectors of the services and the statements, as far pointers.
  std::array<uint32_t, 2> residentVectors() const;
  void restoreResidentVectors(const std::string& programName);

  ConsoleDevice& console_;
  AddressSpace memory_;
  Cpu cpu_;
  Pc pc_;                      // before the kernel: DOS's console goes through it
  PacedConsole pacedConsole_;  // the console the kernel writes to, in front of the PC's
  Kernel kernel_;
  ModuleDos moduleDos_;
  DebuggerWatch debuggerWatch_;  // the Dos the installed copies call
  std::deque<InstalledResident> residents_;
  // What the resident's vectors are to be between programs: as the last installation, or
  // the last program that stayed resident, left them.
  std::array<uint32_t, 2> keptVectors_{};
  std::ostream& diagnostics_;
  uint64_t instructionLimit_ = std::numeric_limits<uint64_t>::max();
  bool startInRunMode_ = false;
  std::chrono::steady_clock::time_point nextFlush_{};
};

}  // namespace rts86::host
