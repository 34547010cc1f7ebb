#pragma once
// DOS's system file table: every open file and device, shared by the handles that
// point at it (the handle tables of the processes, see ProcessHandles.h). It has a fixed
// size, FILE_TABLE_SIZE entries; the first five are the standard files every program
// starts with and are never closed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/dos/DosError.h"

namespace rts86::host {

constexpr uint8_t FILE_TABLE_SIZE = 40;

enum class FileKind : uint8_t {
  disk,        // a host file on a drive
  console,     // CON: the console's keys in, its output out
  hostInput,   // standard input that is not a terminal: a host descriptor read as a file
  hostOutput,  // a host descriptor written as it is (standard error)
  nul,         // NUL, and AUX and PRN, which lead nowhere
  clock,       // CLOCK$
};

// The device information word of IOCTL 4400h.
namespace device_info {
constexpr uint16_t IS_DEVICE = 0x0080;
constexpr uint16_t FILE_NOT_WRITTEN = 0x0040;  // for a file; bits 0-5 its drive
constexpr uint16_t DRIVE_MASK = 0x003F;
constexpr uint16_t CONSOLE = 0x80D3;  // device; console input and output, fast output
constexpr uint16_t NUL = 0x8084;
constexpr uint16_t AUX = 0x80C0;
constexpr uint16_t PRN = 0xA0C0;
constexpr uint16_t CLOCK = 0x8088;
constexpr uint16_t RAW = 0x0020;  // a device read and written without the console's editing
}  // namespace device_info

// 3Dh's access byte: bits 0-2 the access, bit 7 set for a handle children do not inherit.
namespace open_mode {
constexpr uint8_t READ = 0;
constexpr uint8_t WRITE = 1;
constexpr uint8_t READ_WRITE = 2;
constexpr uint8_t ACCESS_MASK = 0x07;
constexpr uint8_t NOT_INHERITED = 0x80;
}  // namespace open_mode

struct OpenFile {
  FileKind kind = FileKind::nul;
  uint16_t references = 0;  // handles pointing here; 0: the entry is free
  bool permanent = false;   // a standard file: it stays open with no handle left
  int fd = -1;              // disk: owned; hostInput and hostOutput: borrowed
  uint8_t mode = open_mode::READ_WRITE;
  uint16_t deviceInfo = 0;  // a file's: its drive, FILE_NOT_WRITTEN until written
  uint32_t position = 0;    // a disk file's; from 80000000h on it is before the start
  // A date and time set by 57h, given to the host file at its close.
  std::optional<uint32_t> stamp{};
  // A hostInput's bytes read from the host and not yet taken, from `inputAt` on.
  std::string inputBuffer{};
  size_t inputAt = 0;
  bool inputEnded = false;  // a hostInput read to its end
  bool keysUsedUp = false;  // a hostInput's keys of --keys, read before its bytes

  bool inputBuffered() const { return inputAt < inputBuffer.size(); }
  bool readable() const { return (mode & open_mode::ACCESS_MASK) != open_mode::WRITE; }
  bool writable() const { return (mode & open_mode::ACCESS_MASK) != open_mode::READ; }
  bool isDevice() const { return (deviceInfo & device_info::IS_DEVICE) != 0; }
};

class FileTable {
 public:
  FileTable();
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Enters an open file with one reference; nullopt when the table is full (the caller
  // then closes what it opened).
  std::optional<uint8_t> add(OpenFile file);
  // The entry in use at `index`; nullptr for a free entry or an index past the table.
  OpenFile* at(uint8_t index);
  void retain(uint8_t index);
  // Drops a reference; at the last one a file is closed, its date stamp applied first.
  // The host's failure to close is the result.
  DosError release(uint8_t index);
  // Puts `file` as standard file `index` (0 to 4), permanent.
  void setStandard(uint8_t index, OpenFile file);

 private:
  std::array<OpenFile, FILE_TABLE_SIZE> files_;
};

// A DOS date (high word) and time (low word) of a host time.
uint32_t dosStamp(int64_t seconds);
// The host time (seconds since the epoch) of a DOS date and time, read as local time.
int64_t hostSeconds(uint32_t stamp);

}  // namespace rts86::host
