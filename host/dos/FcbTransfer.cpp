// Interrupt 21h's FCB reads and writes: sequential (14h, 15h) at the current block and
// record, random (21h, 22h) at the random record, and random blocks of records (27h,
// 28h). The records go to and from the DTA. AL: 00h done; 01h at the end of the file
// (a read) or disk full (a write); 02h the records would not fit in the DTA's segment
// (nothing is moved); 03h a read ended in a partial record, filled out with zeros.

#include <sys/stat.h>

#include <algorithm>

#include "host/dos/DosFunctions.h"
#include "host/dos/FcbAccess.h"
#include "host/dos/FileIo.h"

namespace rts86::host {
namespace {

constexpr uint32_t SEGMENT_SIZE = 0x10000;
constexpr uint32_t CHUNK = 0x8000;                  // bytes a call of readFile or writeFile moves
constexpr uint64_t FIRST_UNREACHABLE = 0x80000000;  // a file position DOS cannot reach

enum class Direction : uint8_t { read, write };

struct Moved {
  DosOutcome outcome = DosOutcome::resume;
  uint8_t result = fcb::DONE;
  uint16_t records = 0;
};

void updateFileSize(Kernel& kernel, const FcbAddress& fcb, const OpenFile& file) {
  struct stat info {};
  if (file.kind != FileKind::disk || ::fstat(file.fd, &info) != 0) return;
  const auto size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
  write32(kernel.memory(), fcb.segment, fcb.at(fcb::FILE_SIZE), size);
}

// What readFile or writeFile moved over several calls.
struct Bytes {
  DosOutcome outcome = DosOutcome::resume;
  DosError error = DosError::none;
  uint32_t count = 0;
};

// Moves `total` bytes (up to a whole segment, more than one call takes) between the
// file at its position and segment:offset. A write of none cuts the file there.
Bytes moveBytes(Kernel& kernel, OpenFile& file, uint16_t segment, uint16_t offset, uint32_t total,
                Direction direction) {
  Bytes moved;
  do {
    const auto chunk = static_cast<uint16_t>(std::min(total - moved.count, CHUNK));
    const auto at = static_cast<uint16_t>(offset + moved.count);
    const TransferResult step = direction == Direction::write
                                    ? writeFile(kernel, file, segment, at, chunk)
                                    : readFile(kernel, file, segment, at, chunk);
    moved.outcome = step.outcome;
    moved.error = step.error;
    moved.count += step.count;
    if (step.outcome != DosOutcome::resume || step.error != DosError::none || step.count < chunk) {
      break;
    }
  } while (moved.count < total);
  return moved;
}

// Moves `records` records from record `first` of the FCB's file. None are moved when
// they would not fit in the DTA's segment.
Moved transfer(Kernel& kernel, const FcbAddress& fcb, uint32_t first, uint16_t records,
               Direction direction) {
  const uint8_t failed = fcb::END_OF_FILE;  // no data, or disk full
  const uint32_t recordSize = fcbRecordSize(kernel.memory(), fcb);
  const uint16_t segment = kernel.dtaSegment();
  const uint16_t offset = kernel.dtaOffset();
  const uint32_t bytes = uint32_t{records} * recordSize;
  if (offset + bytes > SEGMENT_SIZE) return {DosOutcome::resume, fcb::SEGMENT_WRAP, 0};
  OpenFile* file = fileOfFcb(kernel, fcb);
  if (file == nullptr) return {DosOutcome::resume, failed, 0};
  const uint64_t position = uint64_t{first} * recordSize;
  if (position >= FIRST_UNREACHABLE) return {DosOutcome::resume, failed, 0};
  file->position = static_cast<uint32_t>(position);
  kernel.chargeWork(bytes);

  const Bytes moved = moveBytes(kernel, *file, segment, offset, bytes, direction);
  if (moved.outcome != DosOutcome::resume) return {moved.outcome, fcb::DONE, 0};
  const auto whole = static_cast<uint16_t>(moved.count / recordSize);
  if (direction == Direction::write) {
    updateFileSize(kernel, fcb, *file);
    if (moved.error != DosError::none && moved.count == 0) return {DosOutcome::resume, failed, 0};
    return {DosOutcome::resume, moved.count < bytes ? failed : fcb::DONE, whole};
  }
  if (moved.error != DosError::none && moved.count == 0) return {DosOutcome::resume, failed, 0};
  if (moved.count % recordSize != 0) {
    for (uint32_t i = moved.count; i < (whole + 1u) * recordSize; ++i) {
      kernel.memory().write8(segment, static_cast<uint16_t>(offset + i), 0);
    }
    return {DosOutcome::resume, fcb::PARTIAL_RECORD, static_cast<uint16_t>(whole + 1)};
  }
  return {DosOutcome::resume, moved.count < bytes ? failed : fcb::DONE, whole};
}

DosOutcome sequential(Kernel& kernel, Registers& regs, Direction direction) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  const uint32_t record = fcbCurrentRecord(kernel.memory(), fcb);
  const Moved moved = transfer(kernel, fcb, record, 1, direction);
  if (moved.outcome != DosOutcome::resume) return moved.outcome;
  if (moved.records != 0) setFcbCurrentRecord(kernel.memory(), fcb, record + 1);
  return answerFcb(kernel, regs, moved.result);
}

// The current block and record follow the random record; it stays.
DosOutcome random(Kernel& kernel, Registers& regs, Direction direction) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  const uint32_t record = fcbRandomRecord(kernel.memory(), fcb);
  setFcbCurrentRecord(kernel.memory(), fcb, record);
  const Moved moved = transfer(kernel, fcb, record, 1, direction);
  if (moved.outcome != DosOutcome::resume) return moved.outcome;
  return answerFcb(kernel, regs, moved.result);
}

// CX records from the random record; it and the current block and record move past
// those moved, their count in CX.
DosOutcome randomBlock(Kernel& kernel, Registers& regs, Direction direction) {
  AddressSpace& memory = kernel.memory();
  const FcbAddress fcb = fcbAt(memory, regs.ds(), regs.dx());
  const uint32_t record = fcbRandomRecord(memory, fcb);
  const Moved moved = transfer(kernel, fcb, record, regs.cx(), direction);
  if (moved.outcome != DosOutcome::resume) return moved.outcome;
  setFcbRandomRecord(memory, fcb, record + moved.records);
  setFcbCurrentRecord(memory, fcb, record + moved.records);
  regs.cx() = moved.records;
  return answerFcb(kernel, regs, moved.result);
}

}  // namespace

DosOutcome sequentialRead(Kernel& kernel, Registers& regs) {
  return sequential(kernel, regs, Direction::read);
}

DosOutcome sequentialWrite(Kernel& kernel, Registers& regs) {
  return sequential(kernel, regs, Direction::write);
}

DosOutcome randomRead(Kernel& kernel, Registers& regs) {
  return random(kernel, regs, Direction::read);
}

DosOutcome randomWrite(Kernel& kernel, Registers& regs) {
  return random(kernel, regs, Direction::write);
}

DosOutcome randomBlockRead(Kernel& kernel, Registers& regs) {
  return randomBlock(kernel, regs, Direction::read);
}

DosOutcome randomBlockWrite(Kernel& kernel, Registers& regs) {
  return randomBlock(kernel, regs, Direction::write);
}

}  // namespace rts86::host
