#pragma once
// Unicorn's x86 in 16-bit mode on a megabyte of its own, stepped one instruction at a
// time: the independent engine the differential tests compare the interpreter with.
//
// No memory hooks: in Unicorn 2.0.1 a write hook spoils the flags of a shift of a memory
// operand, and a read hook the IP after a far return.

#include <unicorn/unicorn.h>

#include <cstdint>
#include <vector>

#include "machine/Registers.h"

namespace rts86::host::test {

class UnicornMachine {
 public:
  // A fault Unicorn ended the run with but did not report (see step()).
  static constexpr int kUnreportedFault = 256;
  struct StepResult {
    int interrupt = -1;   // the vector raised, -1 for none (an invalid opcode reports 6)
    bool failed = false;  // Unicorn refused for another reason
  };

  UnicornMachine();
  ~UnicornMachine();
  UnicornMachine(const UnicornMachine&) = delete;
  UnicornMachine& operator=(const UnicornMachine&) = delete;

  uint8_t* memory() { return memory_.data(); }
  const uint8_t* memory() const { return memory_.data(); }
  // Writes code or data through Unicorn, so that its translations stay current.
  void write(uint32_t linear, const uint8_t* bytes, size_t n);
  // Replaces the whole memory, keeping translations (see write()).
  void replaceMemory(const uint8_t* from);

  void setRegisters(const Registers& r);
  Registers registers() const;

  // Runs the instruction at CS:IP (CS below 8000h: Unicorn 2.0.1 takes the selector as
  // signed when it starts a run in 16-bit mode); a repeated string instruction runs to its end.
  StepResult step(bool repeatedString);

 private:
  static void onInterrupt(uc_engine* uc, uint32_t vector, void* self);
  uint16_t read(int reg) const;

  std::vector<uint8_t> memory_;
  uc_engine* uc_ = nullptr;
  int interrupt_ = -1;
};

}  // namespace rts86::host::test
