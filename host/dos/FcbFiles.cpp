/*
 * Keeps the files opened through FCBs in a fixed table, handing out a slot index with a key that
 * must still match at each later use, and lets the file used longest ago give way when no slot is
 * free.
 */
#include "host/dos/FcbFiles.h"

#include <unistd.h>

namespace rts86::host {

FcbFiles::~FcbFiles() {
  for (Entry& entry : entries_) closeEntry(entry);
}

void FcbFiles::closeEntry(Entry& entry) {
  // A device entry has no descriptor to close here; the reset below frees its slot all the same.
  if (entry.key != 0 && entry.file.kind == FileKind::disk && entry.file.fd >= 0) {
    ::close(entry.file.fd);
  }
  entry = Entry{};
}

FcbSlot FcbFiles::add(const OpenFile& file, uint16_t owner) {
  uint8_t chosen = 0;
  for (uint8_t i = 0; i < CAPACITY; ++i) {
    if (entries_[i].key == 0) {
      chosen = i;
      break;
    }
    if (entries_[i].lastUse < entries_[chosen].lastUse) chosen = i;
  }
  Entry& entry = entries_[chosen];
  closeEntry(entry);
  entry.file = file;
  entry.key = nextKey_;
  entry.owner = owner;
  entry.lastUse = ++clock_;
  // After UINT32_MAX the keys start again at 1, because 0 marks a free slot.
  nextKey_ = nextKey_ == UINT32_MAX ? 1 : nextKey_ + 1;
  return FcbSlot{chosen, entry.key};
}

OpenFile* FcbFiles::at(FcbSlot slot) {
  if (slot.index >= CAPACITY || slot.key == 0 || entries_[slot.index].key != slot.key) {
    return nullptr;
  }
  entries_[slot.index].lastUse = ++clock_;
  return &entries_[slot.index].file;
}

bool FcbFiles::close(FcbSlot slot) {
  if (at(slot) == nullptr) return false;
  closeEntry(entries_[slot.index]);
  return true;
}

void FcbFiles::closeOwnedBy(uint16_t owner) {
  for (Entry& entry : entries_) {
    if (entry.key != 0 && entry.owner == owner) closeEntry(entry);
  }
}

}  // namespace rts86::host
