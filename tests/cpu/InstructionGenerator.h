#pragma once
// Random instructions for the differential tests, and what is known about where an 80386
// in real mode (Unicorn) legitimately differs from this 8086/80186.

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "machine/Registers.h"

namespace rts86::host::test {

struct Instruction {
  std::vector<uint8_t> bytes;  // prefixes, opcode, random ModR/M and operands, then HLT
  size_t opcodeIndex = 0;
  bool repeat = false;  // an F2h or F3h prefix
  uint8_t opcode() const { return bytes[opcodeIndex]; }
  uint8_t modrm() const { return bytes[opcodeIndex + 1]; }
  unsigned regField() const { return (modrm() >> 3) & 7u; }
  bool registerOperand() const { return modrm() >= 0xC0; }
  bool isString() const;
};

// Whether the generator produces this opcode (some are left out, see the .cpp).
bool generated(uint8_t opcode);

class InstructionGenerator {
 public:
  explicit InstructionGenerator(uint32_t seed) : rng_(seed) {}
  Instruction next();
  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

struct MemoryOperand {
  unsigned segment;  // ES CS SS DS: 0-3
  uint16_t offset;
};
// The memory operand of a ModR/M or direct-address instruction, if it has one.
std::optional<MemoryOperand> memoryOperand(const Instruction& in, const Registers& before);

// False for an instruction whose defined behaviour differs on the 80386 for this state:
// shift counts of 32 and more, PUSH SP, FS/GS, the 80386's AAA/AAS carry into AH, its
// DAA/DAS high-digit limit and DAS carry on inputs packed BCD cannot produce, and
// any access that may cross the end of a segment (the 8086 wraps the offset there; the
// 80386 faults, and Unicorn, which keeps no limits, reads on into the next 64 KiB).
bool comparableOn386(const Instruction& in, const Registers& before);

// The flags the manuals leave undefined after this instruction.
uint16_t undefinedFlags(const Instruction& in, const Registers& before);

// Whether interrupt `vector`, raised here but not by the 80386, is this processor's own
// rule: an encoding undefined on the 80186, or IDIV's quotient of -128 (-32768) on the
// 8086. `unicornAfter` is the 80386's result.
bool raisedOnlyHere(const Instruction& in, int vector, const Registers& unicornAfter);

// Whether interrupt `vector`, raised by the 80386 but not here, is the 80386's own rule:
// the 8086's alias F6h/F7h /1 of TEST is undefined there. (256 is a fault Unicorn did not
// report, see UnicornMachine::kUnreportedFault.)
bool raisedOnlyOn386(const Instruction& in, int vector);

}  // namespace rts86::host::test
