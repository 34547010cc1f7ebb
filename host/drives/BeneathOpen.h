#pragma once
// Opening a host path that must stay beneath a folder: the kernel resolves it with
// openat2 and RESOLVE_BENEATH, so that no "..", absolute symbolic link or link to
// outside can lead out. Where the kernel lacks openat2, each component is opened in
// turn without following links, and every symbolic link counts as missing.

#include <sys/types.h>

#include <string_view>

namespace rts86::host {

enum class BeneathMode : unsigned char {
  automatic,  // openat2 when the kernel has it, else the walk
  walkOnly,   // the walk (for testing the fallback)
};

// Opens `relative` ("" or "a/b/c", components separated by '/') beneath the folder
// `rootFd` with open(2)'s `flags` and `mode`. Returns the descriptor, or -errno: EXDEV
// or ELOOP when the path would leave the folder or loops, ENOENT, EACCES and the rest as
// open(2) gives them.
int openBeneath(int rootFd, std::string_view relative, int flags, mode_t mode = 0,
                BeneathMode how = BeneathMode::automatic);

}  // namespace rts86::host
