// Interrupt 21h's FCB reads and writes: sequential (14h, 15h) at the current block and
// record, random (21h, 22h) at the random record, and random blocks of records (27h,
// 28h). The records go to and from the DTA. AL: 00h done; 01h at the end of the file
// (a read) or disk full (a write); 02h the records would not fit in the DTA's segment;
// 03h a read ended in a partial record, filled out with zeros.

#include <sys/stat.h>

#include <algorithm>

#include "host/dos/DosFunctions.h"
#include "host/dos/FcbAccess.h"
#include "host/dos/FileIo.h"

namespace rts86::host {
namespace {

constexpr uint32_t SEGMENT_SIZE = 0x10000;
constexpr uint16_t MAX_TRANSFER = 0xFFFF;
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

// Moves `records` records from record `first` of the FCB's file, as many as fit in the
// DTA's segment.
Moved transfer(Kernel& kernel, const FcbAddress& fcb, uint32_t first, uint16_t records,
               Direction direction) {
  const uint8_t failed = fcb::END_OF_FILE;  // no data, or disk full
  OpenFile* file = fileOfFcb(kernel, fcb);
  if (file == nullptr) return {DosOutcome::resume, failed, 0};
  const uint32_t recordSize = fcbRecordSize(kernel.memory(), fcb);
  const uint16_t segment = kernel.dtaSegment();
  const uint16_t offset = kernel.dtaOffset();
  const uint32_t room = std::min<uint32_t>(SEGMENT_SIZE - offset, MAX_TRANSFER);
  const auto fit = static_cast<uint16_t>(std::min<uint32_t>(records, room / recordSize));
  if (fit == 0 && records != 0) return {DosOutcome::resume, fcb::SEGMENT_WRAP, 0};
  const uint8_t whole = fit < records ? fcb::SEGMENT_WRAP : fcb::DONE;
  const auto bytes = static_cast<uint16_t>(uint32_t{fit} * recordSize);
  const uint64_t position = uint64_t{first} * recordSize;
  if (position >= FIRST_UNREACHABLE) return {DosOutcome::resume, failed, 0};
  file->position = static_cast<uint32_t>(position);

  if (direction == Direction::write) {
    const TransferResult written = writeFile(kernel, *file, segment, offset, bytes);
    if (written.outcome != DosOutcome::resume) return {written.outcome, fcb::DONE, 0};
    updateFileSize(kernel, fcb, *file);
    if (written.error != DosError::none) return {DosOutcome::resume, failed, 0};
    const auto done = static_cast<uint16_t>(written.count / recordSize);
    return {DosOutcome::resume, written.count < bytes ? failed : whole, done};
  }
  const TransferResult read = readFile(kernel, *file, segment, offset, bytes);
  if (read.outcome != DosOutcome::resume) return {read.outcome, fcb::DONE, 0};
  if (read.error != DosError::none) return {DosOutcome::resume, failed, 0};
  const auto full = static_cast<uint16_t>(read.count / recordSize);
  if (read.count % recordSize != 0) {
    for (uint32_t i = read.count; i < (full + 1u) * recordSize; ++i) {
      kernel.memory().write8(segment, static_cast<uint16_t>(offset + i), 0);
    }
    return {DosOutcome::resume, fcb::PARTIAL_RECORD, static_cast<uint16_t>(full + 1)};
  }
  return {DosOutcome::resume, read.count < bytes ? failed : whole, full};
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
