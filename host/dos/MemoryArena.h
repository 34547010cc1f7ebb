#pragma once
// DOS's memory arena: a chain of memory control blocks in the emulated memory, each a
// paragraph before the block it describes: byte 0 'M' (another block follows) or 'Z'
// (the last), word 1 the owner's prefix segment (0: free), word 3 the block's size in
// paragraphs. Everything lives in memory, so a program that reads the chain (or
// damages it) sees what DOS would show.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/dos/DosError.h"
#include "machine/AddressSpace.h"

namespace rts86::host {

struct MemoryBlock {
  uint16_t mcb = 0;         // the control block's segment; the block starts at mcb + 1
  uint16_t owner = 0;       // prefix segment of the owner, 0 when free
  uint16_t paragraphs = 0;  // size, not counting the control block
  bool last = false;

  uint16_t segment() const { return static_cast<uint16_t>(mcb + 1); }
};

// The outcome of an allocation or a resize: the block's segment, or an error with the
// largest size that would have succeeded.
struct ArenaResult {
  DosError error = DosError::none;
  uint16_t segment = 0;
  uint16_t largest = 0;

  bool ok() const { return error == DosError::none; }
};

// Which free block an allocation takes (function 58h): the first that is large enough,
// the smallest that is, or the last that is (taking the top of it).
enum class FitStrategy : uint8_t { first = 0, best = 1, last = 2 };

class MemoryArena {
 public:
  // The chain starts at firstMcb and ends at the segment `top` (exclusive).
  MemoryArena(AddressSpace& memory, uint16_t firstMcb, uint16_t top);

  // Lays one free block over the whole arena.
  void reset();

  // The blocks in chain order; nullopt when the chain is damaged.
  std::optional<std::vector<MemoryBlock>> blocks() const;

  // Gives a free block of at least `paragraphs` to `owner`, chosen by `strategy`,
  // splitting off the rest. On failure: insufficientMemory and the largest free size, or
  // arenaTrashed.
  ArenaResult allocate(uint16_t paragraphs, uint16_t owner,
                       FitStrategy strategy = FitStrategy::first);

  // The size of the largest free block (0 when the chain is damaged).
  uint16_t largestFree();

  // Frees the block at `segment` (the segment after its control block).
  DosError release(uint16_t segment);

  // Grows (into the free blocks after it) or shrinks the block at `segment`. On failure:
  // insufficientMemory with the largest size the block could have, invalidBlock or
  // arenaTrashed.
  ArenaResult resize(uint16_t segment, uint16_t paragraphs);

  // Frees every block owned by `owner`.
  void releaseOwnedBy(uint16_t owner);

  // Hands the block at `segment` to another owner.
  DosError setOwner(uint16_t segment, uint16_t owner);

  // The blocks of `owner` can no longer be freed or resized: release and resize answer
  // invalidBlock for them, as for a segment that is no block. For the resident module,
  // which cannot be removed. Until reset.
  void protectOwner(uint16_t owner) { protectedOwners_.push_back(owner); }

  // The control block where the chain is broken (a bad signature, or a size that runs
  // past the memory's end); nullopt while the chain is whole.
  std::optional<uint16_t> damagedMcb() const;

 private:
  std::optional<MemoryBlock> blockAt(uint16_t mcb) const;
  void write(const MemoryBlock& block);
  // Merges each run of free blocks into one; false when the chain is damaged.
  bool mergeFreeBlocks();
  std::optional<MemoryBlock> findBlock(uint16_t segment) const;
  // Cuts `block` to `paragraphs`, the rest becoming a free block after it.
  void split(MemoryBlock block, uint16_t paragraphs);

  bool isProtected(const MemoryBlock& block) const;

  AddressSpace& memory_;
  uint16_t firstMcb_;
  uint16_t top_;
  std::vector<uint16_t> protectedOwners_;
};

}  // namespace rts86::host
