#pragma once
// The files that programs opened through FCBs. An FCB lies in the program's memory,
// where the program may change or forget it; it keeps only a slot of this table and the
// slot's key. A slot whose key no longer matches (the FCB closed, copied, or its slot
// taken for another) is not used: the FCB's file is opened again by its name, as DOS
// reopens an FCB whose system file entry it recycled. When the table is full, the file
// used longest ago is closed to make room, so forgotten FCBs never use up descriptors.

#include <array>
#include <cstdint>
#include <optional>

#include "host/dos/FileTable.h"

namespace rts86::host {

struct FcbSlot {
  uint8_t index = 0;
  uint32_t key = 0;
};

class FcbFiles {
 public:
  static constexpr uint8_t CAPACITY = 16;

  FcbFiles() = default;
  ~FcbFiles();
  FcbFiles(const FcbFiles&) = delete;
  FcbFiles& operator=(const FcbFiles&) = delete;

  // Takes `file` (a disk file's descriptor is then the table's), opened by the process
  // `owner`, into a free slot, or the one used longest ago, closing what was there.
  FcbSlot add(const OpenFile& file, uint16_t owner);
  // The file of a slot whose key matches; nullptr otherwise.
  OpenFile* at(FcbSlot slot);
  // Closes the slot's file; false when the key does not match.
  bool close(FcbSlot slot);
  // Closes the files that process `owner` opened, at its end.
  void closeOwnedBy(uint16_t owner);

 private:
  struct Entry {
    OpenFile file;
    uint32_t key = 0;  // 0: free
    uint16_t owner = 0;
    uint64_t lastUse = 0;
  };
  void closeEntry(Entry& entry);

  std::array<Entry, CAPACITY> entries_{};
  uint32_t nextKey_ = 1;
  uint64_t clock_ = 0;
};

}  // namespace rts86::host
