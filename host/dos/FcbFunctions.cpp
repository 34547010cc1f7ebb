// The file control block functions of DOS 1 programs: open, close, create, delete,
// rename and find by FCB, and sequential, random and block reads and writes through
// the DTA. They answer in AL: 0 for success, FFh (or the read and write codes) when not.
// An FCB's file is an entry of the system file table kept in the FCB's reserved bytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "host/dos/DosFunctions.h"
#include "host/dos/FileAccess.h"
#include "host/dos/FileIo.h"
#include "host/dos/HostErrors.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint8_t DONE = 0x00;
constexpr uint8_t FAILED = 0xFF;
// 14h, 15h, 21h, 22h, 27h, 28h.
constexpr uint8_t END_OF_FILE = 0x01;  // a read with no data; for a write, the disk is full
constexpr uint8_t PARTIAL_RECORD = 0x03;
constexpr uint8_t EXTENDED = 0xFF;
constexpr uint16_t EXTENDED_HEADER = 7;
constexpr uint16_t DEFAULT_RECORD_SIZE = 128;
constexpr uint32_t RECORDS_PER_BLOCK = 128;
constexpr uint8_t FILE_MARK = 'F';
constexpr uint8_t SEARCH_MARK = 'S';

namespace fcb {
constexpr uint16_t DRIVE = 0x00;
constexpr uint16_t NAME = 0x01;  // 11 bytes
constexpr uint16_t CURRENT_BLOCK = 0x0C;
constexpr uint16_t RECORD_SIZE = 0x0E;
constexpr uint16_t FILE_SIZE = 0x10;
constexpr uint16_t DATE = 0x14;
constexpr uint16_t TIME = 0x16;
constexpr uint16_t MARK = 0x18;   // the reserved bytes: FILE_MARK or SEARCH_MARK,
constexpr uint16_t FILE = 0x19;   // the file table entry,
constexpr uint16_t TOKEN = 0x19;  // or a search's folder token and next entry
constexpr uint16_t NEXT = 0x1B;
constexpr uint16_t CURRENT_RECORD = 0x20;
constexpr uint16_t RANDOM_RECORD = 0x21;
constexpr uint16_t NEW_NAME = 0x11;  // 17h's new name
}  // namespace fcb

// An FCB at DS:DX, normal or extended (the normal part then follows the header).
struct Fcb {
  AddressSpace& memory;
  uint16_t segment;
  uint16_t at;  // the normal part
  uint8_t attributes = 0;

  uint8_t byte(uint16_t field) const {
    return memory.read8(segment, static_cast<uint16_t>(at + field));
  }
  uint16_t word(uint16_t field) const {
    return memory.read16(segment, static_cast<uint16_t>(at + field));
  }
  uint32_t dword(uint16_t field) const {
    return uint32_t{word(static_cast<uint16_t>(field + 2))} << 16 | word(field);
  }
  void setByte(uint16_t field, uint8_t v) {
    memory.write8(segment, static_cast<uint16_t>(at + field), v);
  }
  void setWord(uint16_t field, uint16_t v) {
    memory.write16(segment, static_cast<uint16_t>(at + field), v);
  }
  void setDword(uint16_t field, uint32_t v) {
    setWord(field, static_cast<uint16_t>(v));
    setWord(static_cast<uint16_t>(field + 2), static_cast<uint16_t>(v >> 16));
  }
  PaddedName name(uint16_t field = fcb::NAME) const {
    PaddedName padded;
    for (size_t i = 0; i < padded.size(); ++i) {
      padded[i] = static_cast<char>(byte(static_cast<uint16_t>(field + i)));
    }
    return padded;
  }
  uint16_t recordSize() const {
    const uint16_t size = word(fcb::RECORD_SIZE);
    return size == 0 ? DEFAULT_RECORD_SIZE : size;
  }
  uint32_t randomRecord() const {
    const uint32_t record = dword(fcb::RANDOM_RECORD);
    return recordSize() >= 64 ? record & 0x00FFFFFF : record;
  }
  void setRandomRecord(uint32_t record) {
    setWord(fcb::RANDOM_RECORD, static_cast<uint16_t>(record));
    setByte(fcb::RANDOM_RECORD + 2, static_cast<uint8_t>(record >> 16));
    if (recordSize() < 64) setByte(fcb::RANDOM_RECORD + 3, static_cast<uint8_t>(record >> 24));
  }
  uint32_t currentRecord() const {
    return uint32_t{word(fcb::CURRENT_BLOCK)} * RECORDS_PER_BLOCK +
           (byte(fcb::CURRENT_RECORD) & 0x7F);
  }
  void setCurrentRecord(uint32_t record) {
    setWord(fcb::CURRENT_BLOCK, static_cast<uint16_t>(record / RECORDS_PER_BLOCK));
    setByte(fcb::CURRENT_RECORD, static_cast<uint8_t>(record % RECORDS_PER_BLOCK));
  }
};

Fcb fcbAt(Kernel& kernel, const Registers& regs) {
  Fcb f{kernel.memory(), regs.ds(), regs.dx()};
  if (f.byte(0) == EXTENDED) {
    f.attributes = f.byte(6);
    f.at = static_cast<uint16_t>(regs.dx() + EXTENDED_HEADER);
  }
  return f;
}

DosOutcome answer(Registers& regs, uint8_t code) {
  setAl(regs, code);
  return DosOutcome::resume;
}

// The DOS path of the FCB's name (wildcards kept), on its drive.
std::string pathOf(const Fcb& f, const PaddedName& name) {
  std::string path;
  if (f.byte(fcb::DRIVE) != 0) {
    path += static_cast<char>('A' + f.byte(fcb::DRIVE) - 1);
    path += ':';
  }
  return path + unpadName(name);
}

std::optional<NamedFile> locate(Kernel& kernel, const std::string& path, bool wildcards = false) {
  auto resolved = kernel.drives().resolve(path, wildcards);
  if (!std::holds_alternative<DosPath>(resolved)) return std::nullopt;
  NamedFile named{std::get<DosPath>(resolved), nullptr, {}};
  named.drive = kernel.drives().drive(named.path.drive);
  DosComponents folders = named.path.components;
  if (folders.empty()) return std::nullopt;
  auto where = named.drive->locate(folders);
  if (!std::holds_alternative<HostLocation>(where)) return std::nullopt;
  named.where = std::get<HostLocation>(where);
  return named;
}

// The FCB's open file, if it is one this process opened by FCB.
OpenFile* fileOf(Kernel& kernel, const Fcb& f) {
  if (f.byte(fcb::MARK) != FILE_MARK) return nullptr;
  OpenFile* file = kernel.files().at(f.byte(fcb::FILE));
  if (file == nullptr || file->kind != FileKind::disk ||
      file->fcbOwner != kernel.currentProcess()) {
    return nullptr;
  }
  return file;
}

// Fills the FCB of a file just opened or created.
uint8_t enter(Kernel& kernel, Fcb& f, const NamedFile& named, int fd) {
  OpenFile file = diskFile(fd, open_mode::READ_WRITE, static_cast<uint8_t>(named.path.drive));
  file.fcbOwner = kernel.currentProcess();
  const auto index = kernel.files().add(std::move(file));
  if (!index) {
    ::close(fd);
    return FAILED;
  }
  struct stat info {};
  (void)::fstat(fd, &info);
  const uint32_t stamp = dosStamp(info.st_mtime);
  if (f.byte(fcb::DRIVE) == 0) f.setByte(fcb::DRIVE, static_cast<uint8_t>(named.path.drive + 1));
  f.setWord(fcb::CURRENT_BLOCK, 0);
  f.setWord(fcb::RECORD_SIZE, DEFAULT_RECORD_SIZE);
  f.setDword(fcb::FILE_SIZE, static_cast<uint32_t>(info.st_size));
  f.setWord(fcb::DATE, static_cast<uint16_t>(stamp >> 16));
  f.setWord(fcb::TIME, static_cast<uint16_t>(stamp));
  f.setByte(fcb::MARK, FILE_MARK);
  f.setByte(fcb::FILE, *index);
  return DONE;
}

uint8_t openFcb(Kernel& kernel, Fcb& f, bool create) {
  const auto named = locate(kernel, pathOf(f, f.name()));
  if (!named || named->path.device) return FAILED;
  if (!create && !named->where.exists) return FAILED;
  if (create && named->drive->readOnly()) return FAILED;
  int flags = O_RDWR;
  if (create) flags |= O_CREAT | O_TRUNC;
  auto opened = openDiskFile(*named->drive, named->where.path, flags);
  if (!create && std::holds_alternative<DosError>(opened)) {
    opened = openDiskFile(*named->drive, named->where.path, O_RDONLY);
  }
  if (std::holds_alternative<DosError>(opened)) return FAILED;
  return enter(kernel, f, *named, std::get<int>(opened));
}

// Reads `records` records from `record` on to the DTA; the records read whole or in
// part, and the code.
std::pair<uint32_t, uint8_t> readRecords(Kernel& kernel, OpenFile& file, const Fcb& f,
                                         uint32_t record, uint32_t records) {
  const uint32_t size = f.recordSize();
  const uint64_t bytes = uint64_t{size} * records;
  if (bytes > 0xFFFF) return {0, 2};  // past the DTA's segment
  kernel.chargeWork(static_cast<uint32_t>(bytes));
  std::vector<uint8_t> data(static_cast<size_t>(bytes), 0);
  const uint64_t at = uint64_t{record} * size;
  ssize_t got = 0;
  if (at < 0x80000000u) {
    got = ::pread(file.fd, data.data(), data.size(), static_cast<off_t>(at));
    if (got < 0) got = 0;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    kernel.memory().write8(kernel.dtaSegment(), static_cast<uint16_t>(kernel.dtaOffset() + i),
                           data[i]);
  }
  const auto whole = static_cast<uint32_t>(static_cast<uint64_t>(got) / size);
  if (whole == records) return {records, DONE};
  if (static_cast<uint64_t>(got) % size != 0) return {whole + 1, PARTIAL_RECORD};
  return {whole, END_OF_FILE};
}

std::pair<uint32_t, uint8_t> writeRecords(Kernel& kernel, OpenFile& file, Fcb& f, uint32_t record,
                                          uint32_t records) {
  const uint32_t size = f.recordSize();
  const uint64_t bytes = uint64_t{size} * records;
  const uint64_t at = uint64_t{record} * size;
  if (bytes > 0xFFFF) return {0, 2};
  if (at + bytes >= 0x80000000u) return {0, END_OF_FILE};
  kernel.chargeWork(static_cast<uint32_t>(bytes));
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  for (size_t i = 0; i < data.size(); ++i) {
    data[i] =
        kernel.memory().read8(kernel.dtaSegment(), static_cast<uint16_t>(kernel.dtaOffset() + i));
  }
  const ssize_t put = ::pwrite(file.fd, data.data(), data.size(), static_cast<off_t>(at));
  if (put < 0 || static_cast<size_t>(put) != data.size()) {
    return {put > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(put) / size) : 0, END_OF_FILE};
  }
  file.deviceInfo &= static_cast<uint16_t>(~device_info::FILE_NOT_WRITTEN);
  if (at + bytes > f.dword(fcb::FILE_SIZE))
    f.setDword(fcb::FILE_SIZE, static_cast<uint32_t>(at + bytes));
  return {records, DONE};
}

// Writes a found entry to the DTA as DOS does for FCB searches: the drive, then a
// directory entry (an extended FCB's header first for an extended search).
void writeFoundEntry(Kernel& kernel, const Fcb& f, uint8_t drive, const DirectoryEntry& entry) {
  AddressSpace& memory = kernel.memory();
  uint16_t at = kernel.dtaOffset();
  const uint16_t seg = kernel.dtaSegment();
  if (f.at != 0 &&
      memory.read8(f.segment, static_cast<uint16_t>(f.at - EXTENDED_HEADER)) == EXTENDED) {
    for (uint16_t i = 0; i < EXTENDED_HEADER; ++i)
      memory.write8(seg, static_cast<uint16_t>(at + i), 0);
    memory.write8(seg, at, EXTENDED);
    memory.write8(seg, static_cast<uint16_t>(at + 6), f.attributes);
    at = static_cast<uint16_t>(at + EXTENDED_HEADER);
  }
  memory.write8(seg, at, static_cast<uint8_t>(drive + 1));
  const PaddedName name = padName(entry.dosName);
  for (size_t i = 0; i < 32; ++i) memory.write8(seg, static_cast<uint16_t>(at + 1 + i), 0);
  for (size_t i = 0; i < name.size(); ++i) {
    memory.write8(seg, static_cast<uint16_t>(at + 1 + i), static_cast<uint8_t>(name[i]));
  }
  const bool folder = S_ISDIR(entry.info.st_mode);
  uint8_t attributes = folder ? 0x10 : 0x20;
  if (!folder && (entry.info.st_mode & S_IWUSR) == 0) attributes |= 0x01;
  const uint32_t stamp = dosStamp(entry.info.st_mtime);
  memory.write8(seg, static_cast<uint16_t>(at + 1 + 0x0B), attributes);
  memory.write16(seg, static_cast<uint16_t>(at + 1 + 0x16), static_cast<uint16_t>(stamp));
  memory.write16(seg, static_cast<uint16_t>(at + 1 + 0x18), static_cast<uint16_t>(stamp >> 16));
  const auto size = folder ? 0u : static_cast<uint32_t>(entry.info.st_size);
  memory.write16(seg, static_cast<uint16_t>(at + 1 + 0x1C), static_cast<uint16_t>(size));
  memory.write16(seg, static_cast<uint16_t>(at + 1 + 0x1E), static_cast<uint16_t>(size >> 16));
}

// The entries of the FCB's folder (the current one of its drive) that its name, with
// '?', matches; folders only for an extended FCB asking for them.
struct Matches {
  uint8_t drive = 0;
  DosComponents folder;
  std::vector<DirectoryEntry> entries;
};
std::optional<Matches> matchesOf(Kernel& kernel, const Fcb& f, const PaddedName& pattern) {
  const uint8_t number = f.byte(fcb::DRIVE);
  const uint8_t drive = number == 0 ? kernel.drives().current() : static_cast<uint8_t>(number - 1);
  const Drive* on = kernel.drives().drive(drive);
  if (on == nullptr) return std::nullopt;
  auto where = on->locate(on->currentFolder());
  if (!std::holds_alternative<HostLocation>(where)) return std::nullopt;
  auto listed = on->list(std::get<HostLocation>(where).path);
  if (!listed) return std::nullopt;
  Matches matches{drive, on->currentFolder(), {}};
  for (DirectoryEntry& entry : *listed) {
    if (S_ISDIR(entry.info.st_mode) && (f.attributes & 0x10) == 0) continue;
    if (matchesPattern(pattern, padName(entry.dosName)))
      matches.entries.push_back(std::move(entry));
  }
  return matches;
}

DosOutcome findFrom(Kernel& kernel, Registers& regs, Fcb& f, uint16_t token, uint16_t next) {
  const SearchFolder* search = kernel.searchFolders().folderOf(token);
  if (search == nullptr || next >= search->entries.size()) return answer(regs, FAILED);
  writeFoundEntry(kernel, f, search->drive, search->entries[next]);
  f.setByte(fcb::MARK, SEARCH_MARK);
  f.setWord(fcb::TOKEN, token);
  f.setWord(fcb::NEXT, static_cast<uint16_t>(next + 1));
  return answer(regs, DONE);
}

}  // namespace

DosOutcome fcbOpen(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  return answer(regs, openFcb(kernel, f, false));
}

DosOutcome fcbCreate(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  return answer(regs, openFcb(kernel, f, true));
}

DosOutcome fcbClose(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  if (fileOf(kernel, f) == nullptr) return answer(regs, FAILED);
  f.setByte(fcb::MARK, 0);
  return answer(regs, kernel.files().release(f.byte(fcb::FILE)) == DosError::none ? DONE : FAILED);
}

DosOutcome fcbFindFirst(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  auto matches = matchesOf(kernel, f, f.name());
  if (!matches || matches->entries.empty()) return answer(regs, FAILED);
  const uint16_t token = kernel.searchFolders().tokenOf(
      SearchFolder{matches->drive, matches->folder, std::move(matches->entries)});
  return findFrom(kernel, regs, f, token, 0);
}

DosOutcome fcbFindNext(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  if (f.byte(fcb::MARK) != SEARCH_MARK) return answer(regs, FAILED);
  return findFrom(kernel, regs, f, f.word(fcb::TOKEN), f.word(fcb::NEXT));
}

DosOutcome fcbDelete(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  const auto matches = matchesOf(kernel, f, f.name());
  if (!matches) return answer(regs, FAILED);
  const Drive* drive = kernel.drives().drive(matches->drive);
  bool any = false;
  for (const DirectoryEntry& entry : matches->entries) {
    if (drive->readOnly() || S_ISDIR(entry.info.st_mode) || (entry.info.st_mode & S_IWUSR) == 0)
      continue;
    auto where = drive->locate([&] {
      DosComponents c = matches->folder;
      c.push_back(entry.dosName);
      return c;
    }());
    if (!std::holds_alternative<HostLocation>(where)) continue;
    Drive::Parent parent = drive->openParent(std::get<HostLocation>(where).path);
    if (parent.fd < 0) continue;
    if (::unlinkat(parent.fd, parent.name.c_str(), 0) == 0) any = true;
    ::close(parent.fd);
  }
  return answer(regs, any ? DONE : FAILED);
}

DosOutcome fcbRename(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  const auto matches = matchesOf(kernel, f, f.name());
  if (!matches || matches->entries.empty()) return answer(regs, FAILED);
  const Drive* drive = kernel.drives().drive(matches->drive);
  if (drive->readOnly()) return answer(regs, FAILED);
  const PaddedName target = f.name(fcb::NEW_NAME);
  bool all = true;
  for (const DirectoryEntry& entry : matches->entries) {
    // A '?' in the new name keeps the old name's character there.
    PaddedName renamed = padName(entry.dosName);
    for (size_t i = 0; i < renamed.size(); ++i) {
      if (target[i] != '?') renamed[i] = target[i];
    }
    DosComponents from = matches->folder;
    from.push_back(entry.dosName);
    const std::string newName = unpadName(renamed);
    DosComponents to = matches->folder;
    const auto normal = normalizeComponent(newName);
    if (!normal) return answer(regs, FAILED);
    to.push_back(*normal);
    auto source = drive->locate(from);
    auto dest = drive->locate(to);
    if (!std::holds_alternative<HostLocation>(source) ||
        !std::holds_alternative<HostLocation>(dest) || std::get<HostLocation>(dest).exists) {
      all = false;
      continue;
    }
    Drive::Parent oldParent = drive->openParent(std::get<HostLocation>(source).path);
    Drive::Parent newParent = drive->openParent(std::get<HostLocation>(dest).path);
    if (oldParent.fd < 0 || newParent.fd < 0 ||
        ::renameat2(oldParent.fd, oldParent.name.c_str(), newParent.fd, newParent.name.c_str(),
                    RENAME_NOREPLACE) != 0) {
      all = false;
    }
    if (oldParent.fd >= 0) ::close(oldParent.fd);
    if (newParent.fd >= 0) ::close(newParent.fd);
  }
  return answer(regs, all ? DONE : FAILED);
}

DosOutcome fcbSequentialRead(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  OpenFile* file = fileOf(kernel, f);
  if (file == nullptr) return answer(regs, END_OF_FILE);
  const auto [records, code] = readRecords(kernel, *file, f, f.currentRecord(), 1);
  f.setCurrentRecord(f.currentRecord() + records);
  return answer(regs, code);
}

DosOutcome fcbSequentialWrite(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  OpenFile* file = fileOf(kernel, f);
  if (file == nullptr) return answer(regs, END_OF_FILE);
  const auto [records, code] = writeRecords(kernel, *file, f, f.currentRecord(), 1);
  f.setCurrentRecord(f.currentRecord() + records);
  return answer(regs, code);
}

DosOutcome fcbRandomRead(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  OpenFile* file = fileOf(kernel, f);
  if (file == nullptr) return answer(regs, END_OF_FILE);
  f.setCurrentRecord(f.randomRecord());
  return answer(regs, readRecords(kernel, *file, f, f.randomRecord(), 1).second);
}

DosOutcome fcbRandomWrite(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  OpenFile* file = fileOf(kernel, f);
  if (file == nullptr) return answer(regs, END_OF_FILE);
  f.setCurrentRecord(f.randomRecord());
  return answer(regs, writeRecords(kernel, *file, f, f.randomRecord(), 1).second);
}

DosOutcome fcbFileSize(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  const auto named = locate(kernel, pathOf(f, f.name()));
  if (!named || !named->where.exists || named->path.device) return answer(regs, FAILED);
  const int fd = named->drive->openHost(named->where.path, O_PATH);
  if (fd < 0) return answer(regs, FAILED);
  struct stat info {};
  const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!ok) return answer(regs, FAILED);
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  f.setRandomRecord(static_cast<uint32_t>((size + f.recordSize() - 1) / f.recordSize()));
  return answer(regs, DONE);
}

DosOutcome fcbSetRandomRecord(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  f.setRandomRecord(f.currentRecord());
  return DosOutcome::resume;
}

DosOutcome fcbBlockRead(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  OpenFile* file = fileOf(kernel, f);
  if (file == nullptr) return answer(regs, END_OF_FILE);
  const auto [records, code] = readRecords(kernel, *file, f, f.randomRecord(), regs.cx());
  f.setRandomRecord(f.randomRecord() + records);
  f.setCurrentRecord(f.randomRecord());
  regs.cx() = static_cast<uint16_t>(records);
  return answer(regs, code);
}

DosOutcome fcbBlockWrite(Kernel& kernel, Registers& regs) {
  Fcb f = fcbAt(kernel, regs);
  OpenFile* file = fileOf(kernel, f);
  if (file == nullptr) return answer(regs, END_OF_FILE);
  if (regs.cx() == 0) {
    // No records: the file's size becomes the random record's position.
    const uint64_t size = uint64_t{f.randomRecord()} * f.recordSize();
    if (size >= 0x80000000u || ::ftruncate(file->fd, static_cast<off_t>(size)) != 0) {
      return answer(regs, END_OF_FILE);
    }
    f.setDword(fcb::FILE_SIZE, static_cast<uint32_t>(size));
    return answer(regs, DONE);
  }
  const auto [records, code] = writeRecords(kernel, *file, f, f.randomRecord(), regs.cx());
  f.setRandomRecord(f.randomRecord() + records);
  f.setCurrentRecord(f.randomRecord());
  regs.cx() = static_cast<uint16_t>(records);
  return answer(regs, code);
}

}  // namespace rts86::host
