/*
 * Keeps decoded blocks in a bump-allocated arena and finds them again by linear address through a
 * two-level table. add() copies a block in, marks its bytes in the address space's code map and
 * lists it on each page it covers. A later write comes in through codeWritten(), which drops the
 * blocks of a page once a marked byte there is hit, and raises CODE_CHANGED. Dropped blocks keep
 * their memory until clear() frees the whole arena.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "host/cpu/CpuCore.h"
#include "host/cpu/DecodedCode.h"

namespace rts86::host {

namespace {
constexpr size_t kArenaChunk = size_t{1} << 20;
}  // namespace

CodeCache::CodeCache(AddressSpace& memory, uint8_t& attention)
    : memory_(memory), map_(memory.codeMap()), attention_(attention) {
  returnLinks_.fill(&noReturnLink_);
  memory_.setCodeObserver(this);
}

CodeCache::~CodeCache() {
  // Unhooked first, so that no write reaches a cache being torn down; clear() then wipes the
  // marks, which lie in the address space's map and not here.
  memory_.setCodeObserver(nullptr);
  clear();
}

void* CodeCache::allocate(size_t bytes) {
  // Rounded up so that the next block starts aligned: with an alignment of 8, 41 becomes 48. What
  // is left of a chunk too small for the request is abandoned.
  bytes = (bytes + alignof(Block) - 1) & ~(alignof(Block) - 1);
  if (bytes > arenaLeft_) {
    arena_.emplace_back(new std::byte[kArenaChunk]);  // not zeroed: pages stay untouched till used
    arenaNext_ = arena_.back().get();
    arenaLeft_ = kArenaChunk;
  }
  void* p = arenaNext_;
  arenaNext_ += bytes;
  arenaLeft_ -= bytes;
  arenaUsed_ += bytes;
  return p;
}

const Block* CodeCache::add(uint32_t at, const Decoded* entries, unsigned count, unsigned bytes,
                            unsigned reach, const Decoded& end, const DecodedFn* exact,
                            uint32_t sideExits, std::span<const CodeRange> borrowed) {
  const size_t exactBytes = exact != nullptr ? sizeof(DecodedFn) * count : 0;
  // One BlockLinks more than the bits set in sideExits: 0b101 gives 3.
  const unsigned links = 1 + static_cast<unsigned>(std::popcount(sideExits));
  const size_t size =
      sizeof(Block) + sizeof(Decoded) * (count + 1) + sizeof(BlockLinks) * links + exactBytes;
  // Has to come before allocate(): clear() frees every block, so Block pointers from earlier calls
  // are invalid once add() has run into the limit.
  if (arenaUsed_ + size > kBlockBytesLimit) clear();
  void* memory = allocate(size);
  auto* copies = reinterpret_cast<Decoded*>(static_cast<std::byte*>(memory) + sizeof(Block));
  std::uninitialized_copy_n(entries, count, copies);
  new (copies + count) Decoded(end);
  auto* linkCopies = reinterpret_cast<BlockLinks*>(copies + count + 1);
  std::uninitialized_fill_n(linkCopies, links, kNoLinks);
  DecodedFn* exactCopy = nullptr;
  if (exact != nullptr) {
    exactCopy = reinterpret_cast<DecodedFn*>(linkCopies + links);
    std::uninitialized_copy_n(exact, count, exactCopy);
  }
  auto* b = new (memory) Block{at,
                               static_cast<uint16_t>(bytes),
                               static_cast<uint16_t>(kDecodedIpLimit - std::max(bytes, reach)),
                               count,
                               exactCopy,
                               sideExits};

  uint32_t start = 0;
  for (unsigned i = 0; i < count; ++i) {
    for (uint32_t k = start; k < entries[i].end; ++k) map_[at + k] = 1;
    start = entries[i].end;
  }
  const uint32_t firstPage = at >> kPageBits;
  const uint32_t lastPage = (at + bytes - 1) >> kPageBits;
  for (uint32_t page = firstPage; page <= lastPage; ++page) pageBlocks_[page].push_back(b);
  for (const CodeRange& r : borrowed) {
    std::memset(map_ + r.linear, 1, r.length);
    for (uint32_t page = r.linear >> kPageBits; page <= (r.linear + r.length - 1) >> kPageBits;
         ++page) {
      auto& blocks = pageBlocks_[page];
      // b can only be the last element of a list, being the one block added in this call, so a
      // look at back() keeps it from being listed twice when two borrowed ranges share a page.
      const bool listed =
          (page >= firstPage && page <= lastPage) || (!blocks.empty() && blocks.back() == b);
      if (!listed) blocks.push_back(b);
    }
  }
  auto& page = lookup_[at >> kPageBits];
  if (page == nullptr) page = std::make_unique<Block*[]>(kPageSize);
  page[at & (kPageSize - 1)] = b;
  return b;
}

void CodeCache::codeWritten(uint32_t linear, uint32_t length) {
  const uint32_t end = std::min(linear + length, AddressSpace::kSize);
  for (uint32_t at = linear; at < end;) {
    const uint32_t page = at >> kPageBits;
    const uint32_t pageEnd = std::min(end, (page + 1) << kPageBits);
    if (!pageBlocks_[page].empty() &&
        std::any_of(map_ + at, map_ + pageEnd, [](uint8_t m) { return m != 0; })) {
      dropPage(page);
    }
    at = pageEnd;
  }
}

// Every block with bytes on the page goes (a block on several pages stays listed on the
// others, marked dropped); the page's bytes are then no block's.
void CodeCache::dropPage(uint32_t page) {
  for (Block* b : pageBlocks_[page]) {
    if (b->linear == kDroppedBlock) continue;
    Block** slot = &lookup_[b->linear >> kPageBits][b->linear & (kPageSize - 1)];
    // A newer block may have taken the slot for the same address; only b's own entry is emptied.
    if (*slot == b) *slot = nullptr;
    b->linear = kDroppedBlock;
  }
  pageBlocks_[page].clear();
  std::memset(map_ + (page << kPageBits), 0, kPageSize);
  attention_ |= attention::CODE_CHANGED;
}

// The map is cleared page by page where blocks lie (a block's bytes are on the pages
// it is listed on), so that pages of it never touched stay so.
void CodeCache::clear() {
  for (auto& page : lookup_) page.reset();
  for (uint32_t page = 0; page < kPageCount; ++page) {
    if (pageBlocks_[page].empty()) continue;
    pageBlocks_[page].clear();
    std::memset(map_ + (page << kPageBits), 0, kPageSize);
  }
  arena_.clear();
  // Set back along with the arena, so that no entry can still point into freed blocks.
  returnLinks_.fill(&noReturnLink_);
  arenaLeft_ = 0;
  arenaUsed_ = 0;
  arenaNext_ = nullptr;
}

}  // namespace rts86::host
