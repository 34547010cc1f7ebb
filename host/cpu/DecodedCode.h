#pragma once
// Pre-decoded code: the CPU decodes each straight run of instructions once, into a block
// of entries that each hold a handler specialised for the instruction's exact form
// (register or memory operand, the address form, the operand size), its operands and its
// length, and runs a block entry after entry without looking anything up.
//
// A block starts where control arrives (the linear address is its key) and ends with its
// first control transfer that is not conditional, its first instruction without a
// specialised handler (whose entry interprets it from memory each time), or
// kMaxBlockInstructions. A conditional transfer inside a block is a side exit: taken, it
// leaves the block there. A block's last transfer and each side exit go on into the next
// block through a link (BlockLinks), and a transfer back to its own block's start runs
// the block again at once. The run loop looks at the budget and the attention bits once a
// block, a transfer into the next block looks at them again, and an instruction that may
// store looks at the attention bits after it, so that a block can end early.
//
// Stores: the bytes of decoded instructions are marked in the address space's code map;
// a store to a marked byte (the CPU's own, or a write through AddressSpace) drops every
// block on that 256-byte page and raises attention::CODE_CHANGED, so the running block
// ends after the storing instruction and the store takes effect from the next one. A
// block that runs the epilogue at a side exit's target itself (DecodedFusion.h) depends on
// those bytes too: they are marked, and the block is listed on their page.
//
// Memory: the lookup takes 2 KiB for each 256-byte page code has started on (8 MiB at
// most), the blocks at most kBlockBytesLimit (16 MiB: 32 bytes a block, 16 each of its
// entries and of its end, 16 its links and 16 more for each side exit, 8 an entry where
// flags were left out or a pair fused); past that the cache is emptied and decoding starts
// again. The return links take 8 KiB. A program of 64 KiB of code needs well under 2 MiB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "machine/AddressSpace.h"

namespace rts86::host {

struct CpuCore;
struct Decoded;

// Runs the decoded instruction `d` of the block whose first instruction is at `ip` (so a
// handler that goes on passes `ip` along unchanged, and the instruction's own IPs are
// offsets from it); returns the IP to go on at when the block ends. `ip` is below 10000h;
// it is passed as a full register so that no handler widens it again.
using DecodedFn = uint16_t (*)(CpuCore& c, const Decoded& d, uint32_t ip);

struct Decoded {
  DecodedFn fn;
  uint16_t imm;   // the immediate, a jump's displacement, a shift count, a vector
  uint16_t disp;  // the memory operand's displacement (or direct address)
  // Decoded: the instruction's bytes, prefixes included (0 for an entry that interprets
  // its bytes). In a block: the offset of its end from the block's first byte (of its
  // start, for an entry that interprets), so that the next instruction's IP is one add.
  uint8_t end;
  // The reg field: a register, or the operation of a group; the register operand of the
  // rm field. A register operand is a word register's number or a byte register's offset
  // in the register file (operandField, DecodedOperands.h). For a side exit to a frame's
  // epilogue that its pair runs: half the bytes the epilogue's RET releases (fusePairs).
  uint8_t reg;
  uint8_t rm;
  uint8_t seg;  // the memory operand's segment (ES CS SS DS: 0-3)
};
static_assert(sizeof(Decoded) == 16);

// A block's linear address once it has been dropped: no address matches it.
constexpr uint32_t kDroppedBlock = 0xFFFFFFFF;

struct Block {
  uint32_t linear;  // of the first instruction; kDroppedBlock once dropped
  uint16_t bytes;   // from the first instruction's first byte to the last's last
  // The last IP the block can be run from: kDecodedIpLimit less the bytes a run reaches
  // from its first (its own, or to the end of an epilogue ahead of it that it runs itself,
  // so that no IP on the way there wraps).
  uint16_t lastIp;
  int64_t count;  // entries, at least 1 (as wide as the budget it is taken from)
  // Where flag liveness gave entries handlers that leave out dead flags, or a pair was
  // fused (DecodedFusion.h): each entry's own handler with every flag, for running only
  // part of the block (the flags are then needed after its last); nullptr otherwise.
  const DecodedFn* exact;
  uint32_t sideExits;  // bit i: entry i is a conditional transfer inside the block

  // `count` of them, allocated right after the block (no pointer to load on the way),
  // and after them an entry that ends the block (each entry runs the next: proceed()),
  // and after that the block's links (BlockLinks), and one BlockLinks for each side exit.
  const Decoded* entries() const { return reinterpret_cast<const Decoded*>(this + 1); }
};
static_assert(sizeof(Block) % alignof(Decoded) == 0);

// The blocks control went on to from a block's last entry, the last time it went to each
// of its two ways (a jump taken and not taken; a RET's one way is its last return), so
// that the transfer finds the next block without a lookup. A link is only a hint: it
// holds while the linked block's address is the one control goes to (a dropped block's
// never is). Blocks are dropped but their memory kept until the cache is emptied, which
// takes every block, and so every link, with it.
struct BlockLinks {
  const Block* to[2];
};
static_assert(sizeof(BlockLinks) == sizeof(Decoded));

// Bytes outside a block that it depends on: from `linear`, `length` of them.
struct CodeRange {
  uint32_t linear;
  uint32_t length;
};

// What an unused link holds: a block no address matches.
inline constexpr Block kNoBlock{kDroppedBlock, 0, 0, 0, nullptr, 0};
inline constexpr BlockLinks kNoLinks{{&kNoBlock, &kNoBlock}};

// The links of the block whose last entry is `last` (they follow its end entry).
inline BlockLinks& linksAfter(const Decoded& last) {
  return *reinterpret_cast<BlockLinks*>(const_cast<Decoded*>(&last + 2));
}

constexpr unsigned kPageBits = 8;
constexpr uint32_t kPageSize = 1u << kPageBits;
constexpr uint32_t kPageCount = AddressSpace::kSize >> kPageBits;
constexpr unsigned kMaxDecodedLength = 15;
constexpr unsigned kMaxBlockInstructions = 32;
constexpr unsigned kMaxBlockBytes = 255;  // a block's ends fit Decoded::end
constexpr size_t kBlockBytesLimit = size_t{16} << 20;
// A block is run only from an IP and linear address that leave room for all of it (and
// for an epilogue ahead of it that it runs itself: Block::lastIp) before the end of CS and
// of the megabyte (the 8086 wraps there); otherwise the instruction is interpreted.
constexpr uint32_t kDecodedIpLimit = 0x10000 - 16;
constexpr uint32_t kDecodedLinearLimit = AddressSpace::kSize - 16;

class CodeCache final : public CodeWriteObserver {
 public:
  // `attention` is raised (attention::CODE_CHANGED) when a store reaches decoded code.
  CodeCache(AddressSpace& memory, uint8_t& attention);
  ~CodeCache();
  CodeCache(const CodeCache&) = delete;
  CodeCache& operator=(const CodeCache&) = delete;

  // The block that starts at linear address `at`, or nullptr.
  const Block* find(uint32_t at) const {
    Block* const* page = lookup_[at >> kPageBits].get();
    return page == nullptr ? nullptr : page[at & (kPageSize - 1)];
  }
  // Keeps the `count` entries decoded from `at` as its block, followed by `end` (emptying
  // the cache first when it is full), marks their bytes and those of `borrowed`, and
  // returns the block. `exact`: the handlers with their flags, where some entries have
  // quiet or fused ones (or nullptr). `reach`: the bytes from `at` that running the block
  // reaches (at least `bytes`).
  const Block* add(uint32_t at, const Decoded* entries, unsigned count, unsigned bytes,
                   unsigned reach, const Decoded& end, const DecodedFn* exact, uint32_t sideExits,
                   std::span<const CodeRange> borrowed = {});

  // Drops the blocks on every page of the range that holds decoded bytes of it.
  void codeWritten(uint32_t linear, uint32_t length) override;

  size_t blockBytes() const { return arenaUsed_; }

  // The return links: a near CALL keeps the link to the block after it under the offset
  // its return address went to, and RET takes the link kept under the offset it pops
  // from, so that a return finds its block without a lookup where it pops what its call
  // pushed (the link is checked as any is, so one that does not pair only costs the
  // lookup). Kept for kReturnLinks word offsets, the offset's low bits choosing; emptied
  // with the cache.
  static constexpr unsigned kReturnLinks = 1024;
  void keepReturnLink(uint16_t sp, const Block*& link) { *slotAt(returnLinks_.data(), sp) = &link; }
  const Block*& returnLink(uint16_t sp) const { return **slotAt(returnLinks_.data(), sp); }

 private:
  // The offset's bits above its lowest choose. A slot is four times as wide as the offset
  // steps it stands for, so the masked offset times four is its place in bytes: no shift
  // (the empty asm keeps the compiler from turning it back into one).
  template <typename Slot>
  static Slot* slotAt(Slot* slots, uint16_t sp) {
    static_assert(sizeof(Slot) == 8);
    size_t at = sp & ((kReturnLinks - 1) << 1);
    asm("" : "+r"(at));
    using Byte = std::conditional_t<std::is_const_v<Slot>, const std::byte, std::byte>;
    return reinterpret_cast<Slot*>(reinterpret_cast<Byte*>(slots) + at * 4);
  }
  void dropPage(uint32_t page);
  void clear();
  void* allocate(size_t bytes);

  AddressSpace& memory_;
  uint8_t* const map_;
  uint8_t& attention_;
  std::array<std::unique_ptr<Block*[]>, kPageCount> lookup_;
  std::array<std::vector<Block*>, kPageCount> pageBlocks_;
  std::vector<std::unique_ptr<std::byte[]>> arena_;
  size_t arenaLeft_ = 0;
  size_t arenaUsed_ = 0;
  std::byte* arenaNext_ = nullptr;
  // Where a return link points when no call has kept one: a link of its own.
  const Block* noReturnLink_ = &kNoBlock;
  std::array<const Block**, kReturnLinks> returnLinks_;
};

}  // namespace rts86::host
