#pragma once
// Random programs written the way compiled code is: BP frames and their epilogues, pushed
// arguments and calls, a pop into an operation, compares and conditional jumps, counted
// loops, string loops, interrupts to a bare IRET and stack adjustments, with random
// instructions among them. These are the sequences the decoder fuses and whose flags it
// leaves out, placed with random registers, operands and targets, so that they also run
// into each other's edges.

#include <cstdint>
#include <random>
#include <vector>

namespace rts86::host::test {

// The vectors the programs' INTs use, each pointing at a bare IRET (kIdiomIretOffset).
constexpr uint8_t kIdiomFirstVector = 0x80;
constexpr unsigned kIdiomVectors = 4;
constexpr uint16_t kIdiomIretOffset = 0x0000;

struct IdiomProgram {
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> starts;  // each idiom's offset in `bytes`
};

// `items` idioms, to be laid in a code segment that holds an IRET at kIdiomIretOffset.
// Jumps and calls go to the start of an idiom of the program.
IdiomProgram idiomProgram(std::mt19937& rng, unsigned items);

}  // namespace rts86::host::test
