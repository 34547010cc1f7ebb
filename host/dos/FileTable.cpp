#include "host/dos/FileTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/dos/HostErrors.h"

namespace rts86::host {
namespace {

constexpr int DOS_EPOCH_YEAR = 1980;
constexpr int LAST_DOS_YEAR = 2107;

}  // namespace

uint32_t dosStamp(int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return (1u << 5 | 1u) << 16;
  const int year = local.tm_year + 1900;
  if (year < DOS_EPOCH_YEAR) return (1u << 5 | 1u) << 16;  // 1 January 1980
  if (year > LAST_DOS_YEAR)
    return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
  const uint32_t date = static_cast<uint32_t>(year - DOS_EPOCH_YEAR) << 9 |
                        static_cast<uint32_t>(local.tm_mon + 1) << 5 |
                        static_cast<uint32_t>(local.tm_mday);
  const uint32_t time = static_cast<uint32_t>(local.tm_hour) << 11 |
                        static_cast<uint32_t>(local.tm_min) << 5 |
                        static_cast<uint32_t>(local.tm_sec / 2);
  return date << 16 | time;
}

int64_t hostSeconds(uint32_t stamp) {
  const uint32_t date = stamp >> 16;
  const uint32_t time = stamp & 0xFFFF;
  std::tm local{};
  local.tm_year = static_cast<int>(date >> 9) + DOS_EPOCH_YEAR - 1900;
  local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(time & 0x1F) * 2;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

FileTable::FileTable() = default;

FileTable::~FileTable() {
  for (OpenFile& file : files_) {
    if (file.references != 0 && file.kind == FileKind::disk && file.fd >= 0) ::close(file.fd);
  }
}

std::optional<uint8_t> FileTable::add(OpenFile file) {
  for (uint8_t i = 0; i < FILE_TABLE_SIZE; ++i) {
    if (files_[i].references != 0 || files_[i].permanent) continue;
    file.references = 1;
    files_[i] = std::move(file);
    return i;
  }
  return std::nullopt;
}

OpenFile* FileTable::at(uint8_t index) {
  if (index >= FILE_TABLE_SIZE) return nullptr;
  OpenFile& file = files_[index];
  return file.references != 0 || file.permanent ? &file : nullptr;
}

void FileTable::retain(uint8_t index) {
  if (OpenFile* file = at(index)) ++file->references;
}

DosError FileTable::release(uint8_t index) {
  OpenFile* file = at(index);
  if (file == nullptr) return DosError::invalidHandle;
  if (file->references > 0) --file->references;
  if (file->references != 0 || file->permanent) return DosError::none;
  DosError result = DosError::none;
  if (file->kind == FileKind::disk && file->fd >= 0) {
    if (file->stamp) {
      const timespec times[2] = {{0, UTIME_OMIT},
                                 {static_cast<time_t>(hostSeconds(*file->stamp)), 0}};
      (void)::futimens(file->fd, times);
    }
    if (::close(file->fd) != 0 && errno != EINTR) result = dosErrorOf(errno, DosError::writeFault);
  }
  *file = OpenFile{};
  return result;
}

void FileTable::setStandard(uint8_t index, OpenFile file) {
  file.permanent = true;
  file.references = 0;
  files_[index] = std::move(file);
}

}  // namespace rts86::host
