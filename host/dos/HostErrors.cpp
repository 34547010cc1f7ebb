#include "host/dos/HostErrors.h"

#include <cerrno>

namespace rts86::host {

DosError dosErrorOf(int error, DosError missing) {
  switch (error) {
    case ENOENT:
    case ELOOP:  // a link that loops, or leads out of the drive's folder
    case EXDEV:
      return missing;
    case ENOTDIR:
    case ENAMETOOLONG:
      return DosError::pathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
    case ENXIO:
      return DosError::accessDenied;
    case EEXIST:
      return DosError::fileExists;
    case EMFILE:
    case ENFILE:
      return DosError::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::diskFull;
    case EBADF:
      return DosError::invalidHandle;
    case ENOMEM:
      return DosError::insufficientMemory;
    default:
      return DosError::generalFailure;
  }
}

}  // namespace rts86::host
