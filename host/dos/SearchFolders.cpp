#include "host/dos/SearchFolders.h"

namespace rts86::host {

uint16_t SearchFolders::tokenOf(SearchFolder folder) {
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (folders_[i].drive == folder.drive && folders_[i].folder == folder.folder) {
      folders_[i].entries = std::move(folder.entries);
      return static_cast<uint16_t>(i + 1);
    }
  }
  if (folders_.size() < CAPACITY) {
    folders_.push_back(std::move(folder));
    return static_cast<uint16_t>(folders_.size());
  }
  const size_t at = next_;
  next_ = (next_ + 1) % CAPACITY;
  folders_[at] = std::move(folder);
  return static_cast<uint16_t>(at + 1);
}

const SearchFolder* SearchFolders::folderOf(uint16_t token) const {
  if (token == 0 || token > folders_.size()) return nullptr;
  return &folders_[token - 1];
}

}  // namespace rts86::host
