#pragma once
// The folders that find first (4Eh) searched lately. A search's state lives in the
// program's DTA, which has no room for a folder's path: it keeps a token of one of
// these instead. The oldest is forgotten when the list is full; its search then ends.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/drives/Drive.h"

namespace rts86::host {

struct SearchFolder {
  uint8_t drive = 0;
  DosComponents folder;
};

class SearchFolders {
 public:
  static constexpr uint16_t CAPACITY = 64;
  // The token (1 to CAPACITY) of `folder`, entered if new.
  uint16_t tokenOf(const SearchFolder& folder);
  // The folder of a token; nullopt for one that names nothing (a DTA the program changed).
  std::optional<SearchFolder> folderOf(uint16_t token) const;

 private:
  std::vector<SearchFolder> folders_;
  size_t next_ = 0;  // where the next new folder goes once the list is full
};

}  // namespace rts86::host
