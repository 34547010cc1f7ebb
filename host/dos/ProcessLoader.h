#pragma once
// Making a process of a program, as the prompt's run and function 4Bh both do: its
// environment and its block from the arena, its prefix laid, its image placed, the
// registers it starts with.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "host/dos/DosError.h"
#include "host/dos/Kernel.h"
#include "host/loader/ProgramImage.h"
#include "machine/Registers.h"

namespace rts86::host {

struct ProcessSetup {
  std::string_view programPath;  // its DOS path, written after the environment's strings
  std::string_view variables;    // the environment's strings, each NUL-ended
  uint32_t minParagraphs = 0;    // beyond the prefix
  uint32_t maxParagraphs = 0;
  std::string_view tail;  // at most psp::MAX_TAIL bytes
  uint16_t parent = 0;    // 0: the process is its own parent, as the first one is
};

struct NewProcess {
  uint16_t psp = 0;
  uint32_t blockParagraphs = 0;  // counting the prefix
};

struct ProcessFailure {
  DosError error = DosError::none;
  std::string message;  // for the prompt's "rts86: NAME: ..." line
};

using CreatedProcess = std::variant<NewProcess, ProcessFailure>;

// The largest environment DOS builds: 32 KiB.
constexpr size_t MAX_ENVIRONMENT_BYTES = 0x8000;

// Allocates the environment's block and the program's (as much as it asks for, at least
// its minimum) and lays the prefix; both blocks belong to the new process. Fails with
// insufficientMemory, or badEnvironment for an environment over MAX_ENVIRONMENT_BYTES,
// leaving the arena as it was.
CreatedProcess createProcess(Kernel& kernel, const ProcessSetup& setup);

// Creates the process for `image`, places the image in it and sets `regs` for its start:
// CS:IP and SS:SP from the image, DS = ES = the prefix, IF set, the rest zero (the
// caller sets AX from the FCBs, below).
CreatedProcess loadProcess(Kernel& kernel, Registers& regs, const ProgramImage& image,
                           const ProcessSetup& setup);

// Fills the prefix's FCBs at 5Ch and 6Ch from the first two names of its command tail,
// as function 29h parses them (leading separators skipped), and returns the word DOS
// gives a program in AX: AL = FFh when the first name's drive does not exist, AH the
// same for the second.
uint16_t fillPrefixFcbs(Kernel& kernel, uint16_t psp);

// The AX word for FCBs already in the prefix (4Bh copies them from its parameter block).
uint16_t fcbDriveStatus(Kernel& kernel, uint16_t psp);

}  // namespace rts86::host
