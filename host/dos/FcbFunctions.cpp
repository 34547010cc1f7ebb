// Interrupt 21h's FCB functions that open, create and close a file and give its size
// and record numbers. They answer in AL: 00h done, FFh failed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos/DosFunctions.h"
#include "host/dos/FcbAccess.h"

namespace rts86::host {
namespace {

constexpr uint8_t READ_ONLY_ATTRIBUTE = 0x01;
// The volume label bit (08h) and the folder bit (10h): 16h makes neither.
constexpr uint8_t VOLUME_OR_FOLDER = 0x18;

template <typename T>
const DosError* errorIn(const std::variant<T, DosError>& v) {
  return std::get_if<DosError>(&v);
}

// The common end of 0Fh and 16h, reached only with a file already open: the table takes the file
// over, then the FCB's fields are filled in.
DosOutcome opened(Kernel& kernel, Registers& regs, const FcbAddress& fcb, const NamedFile& named,
                  const OpenFile& file) {
  attachFcb(kernel, fcb, file);
  fillOpenedFcb(kernel, fcb, named.path.drive, file);
  return answerFcb(kernel, regs, fcb::DONE);
}

// A new or emptied file for 16h; an existing folder or read-only file is refused.
std::variant<OpenFile, DosError> createFcbFile(const NamedFile& named, uint8_t attributes) {
  // A device name has nothing to create or empty, so it is opened just as 0Fh would.
  if (named.path.device) return openFcbFile(named);
  if (named.drive->readOnly() || (attributes & VOLUME_OR_FOLDER) != 0) {
    return DosError::accessDenied;
  }
  if (named.where.exists) {
    struct stat info {};
    // O_PATH is enough for fstat and opens nothing for reading or writing, so the file's own
    // permissions do not matter for this look at its type and mode.
    const int fd = named.drive->openHost(named.where.path, O_PATH);
    const bool statted = fd >= 0 && ::fstat(fd, &info) == 0;
    if (fd >= 0) ::close(fd);
    // The owner's write bit stands for DOS's read-only attribute. This has to be settled before
    // the O_TRUNC below, which would empty the file at once.
    if (!statted || !S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) {
      return DosError::accessDenied;
    }
  }
  auto created = openDiskFile(*named.drive, named.where.path, O_RDWR | O_CREAT | O_TRUNC,
                              (attributes & READ_ONLY_ATTRIBUTE) != 0);
  if (const DosError* error = errorIn(created)) {
    // A link that leads out holds the name: it cannot be made.
    return *error == DosError::fileNotFound ? DosError::accessDenied : *error;
  }
  return diskFile(std::get<int>(created), open_mode::READ_WRITE,
                  static_cast<uint8_t>(named.path.drive & device_info::DRIVE_MASK));
}

}  // namespace

DosOutcome openFcb(Kernel& kernel, Registers& regs) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  auto named = locateFcb(kernel, fcb);
  if (const DosError* error = errorIn(named)) return answerFcb(kernel, regs, fcb::FAILED, *error);
  auto file = openFcbFile(std::get<NamedFile>(named));
  if (const DosError* error = errorIn(file)) return answerFcb(kernel, regs, fcb::FAILED, *error);
  return opened(kernel, regs, fcb, std::get<NamedFile>(named), std::get<OpenFile>(file));
}

DosOutcome createFcb(Kernel& kernel, Registers& regs) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  auto named = locateFcb(kernel, fcb);
  if (const DosError* error = errorIn(named)) return answerFcb(kernel, regs, fcb::FAILED, *error);
  auto file = createFcbFile(std::get<NamedFile>(named), fcb.attributes);
  if (const DosError* error = errorIn(file)) return answerFcb(kernel, regs, fcb::FAILED, *error);
  return opened(kernel, regs, fcb, std::get<NamedFile>(named), std::get<OpenFile>(file));
}

DosOutcome closeFcb(Kernel& kernel, Registers& regs) {
  AddressSpace& memory = kernel.memory();
  const FcbAddress fcb = fcbAt(memory, regs.ds(), regs.dx());
  // The slot is taken from the FCB's mark before the FCB is detached; after that the local copy is
  // what names the file to close.
  const auto slot = fcbSlot(memory, fcb);
  detachFcb(memory, fcb);
  if (slot && kernel.fcbFiles().close(*slot)) return answerFcb(kernel, regs, fcb::DONE);
  // Its file closed already, when its slot went to another: it is closed if it is there.
  auto named = locateFcb(kernel, fcb);
  if (const DosError* error = errorIn(named)) return answerFcb(kernel, regs, fcb::FAILED, *error);
  const NamedFile& file = std::get<NamedFile>(named);
  // A device has no host file whose existence could be asked, so it counts as there.
  if (!file.where.exists && !file.path.device) {
    return answerFcb(kernel, regs, fcb::FAILED, DosError::fileNotFound);
  }
  return answerFcb(kernel, regs, fcb::DONE);
}

// 23h works from the name alone and needs no opened FCB: it looks the file up, and leaves its
// size, counted in records, in the random record field.
DosOutcome fcbFileSize(Kernel& kernel, Registers& regs) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  auto named = locateFcb(kernel, fcb);
  if (const DosError* error = errorIn(named)) return answerFcb(kernel, regs, fcb::FAILED, *error);
  const NamedFile& file = std::get<NamedFile>(named);
  if (file.path.device || !file.where.exists) {
    return answerFcb(kernel, regs, fcb::FAILED, DosError::fileNotFound);
  }
  struct stat info {};
  const int fd = file.drive->openHost(file.where.path, O_PATH);
  const bool statted = fd >= 0 && ::fstat(fd, &info) == 0;
  if (fd >= 0) ::close(fd);
  // Only a regular file has a size to give; a folder of that name is answered as not found.
  if (!statted || !S_ISREG(info.st_mode)) {
    return answerFcb(kernel, regs, fcb::FAILED, DosError::fileNotFound);
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const uint64_t recordSize = fcbRecordSize(kernel.memory(), fcb);
  // Rounds up, so a partial last record counts: 300 bytes in records of 128 give (300 + 127) / 128
  // = 3, and an empty file gives 0. The divisor cannot be 0, since fcbRecordSize turns 0 into 128.
  setFcbRandomRecord(kernel.memory(), fcb,
                     static_cast<uint32_t>((size + recordSize - 1) / recordSize));
  return answerFcb(kernel, regs, fcb::DONE);
}

// 24h turns the sequential position into a random record number: block 2, record 5 becomes 2 * 128
// + 5 = 261. It cannot fail and leaves AL as it was, so it goes round answerFcb.
DosOutcome setRandomRecord(Kernel& kernel, Registers& regs) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  setFcbRandomRecord(kernel.memory(), fcb, fcbCurrentRecord(kernel.memory(), fcb));
  return DosOutcome::resume;
}

}  // namespace rts86::host
