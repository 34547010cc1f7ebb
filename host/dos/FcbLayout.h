#pragma once
// The file control block of DOS 1 programs, as they lay it in their memory: a drive, a
// blank-padded name, the position in blocks of 128 records, the record size, the file's
// size and date, and a random record number. An extended FCB puts FFh, five reserved
// bytes and an attribute byte before it.
//
// The eight reserved bytes at 18h are the kernel's: an opened FCB keeps there the slot
// of its file in the FCB file table (FcbFiles.h), a search FCB of 11h its place.

#include <cstdint>
#include <string>

#include "host/drives/DosName.h"
#include "machine/AddressSpace.h"

namespace rts86::host {

namespace fcb {
constexpr uint8_t EXTENDED_FLAG = 0xFF;
constexpr uint16_t EXTENDED_ATTRIBUTES = 6;  // in the extended prefix
constexpr uint16_t EXTENDED_PREFIX = 7;

constexpr uint16_t DRIVE = 0x00;  // 0 the current drive, 1 A:, ...
constexpr uint16_t NAME = 0x01;   // 8 bytes, then 3 of the extension
constexpr uint16_t CURRENT_BLOCK = 0x0C;
constexpr uint16_t RECORD_SIZE = 0x0E;
constexpr uint16_t FILE_SIZE = 0x10;
constexpr uint16_t DATE = 0x14;
constexpr uint16_t TIME = 0x16;
constexpr uint16_t RESERVED = 0x18;  // 8 bytes
constexpr uint16_t CURRENT_RECORD = 0x20;
constexpr uint16_t RANDOM_RECORD = 0x21;
// 17h's new name, in the block and record size fields' place.
constexpr uint16_t NEW_NAME = 0x11;

constexpr uint16_t RECORDS_PER_BLOCK = 128;
constexpr uint16_t DEFAULT_RECORD_SIZE = 128;
// From this record size on, the random record number is three bytes, not four.
constexpr uint16_t SHORT_RANDOM_FROM = 64;

// What the functions answer in AL.
constexpr uint8_t DONE = 0x00;
constexpr uint8_t FAILED = 0xFF;
constexpr uint8_t END_OF_FILE = 0x01;   // a read: nothing was there; a write: disk full
constexpr uint8_t SEGMENT_WRAP = 0x02;  // the records would not fit in the DTA's segment
constexpr uint8_t PARTIAL_RECORD = 0x03;
}  // namespace fcb

// A program's FCB at segment:offset: where its standard part lies and, for an extended
// one, the attributes it asks for.
struct FcbAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;  // of the drive byte
  bool extended = false;
  uint8_t attributes = 0;

  uint16_t at(uint16_t field) const { return static_cast<uint16_t>(offset + field); }
};

FcbAddress fcbAt(const AddressSpace& memory, uint16_t segment, uint16_t offset);

// The eleven name bytes at `field`, in capitals.
PaddedName fcbPaddedName(const AddressSpace& memory, const FcbAddress& fcb,
                         uint16_t field = fcb::NAME);
void writePaddedName(AddressSpace& memory, uint16_t segment, uint16_t offset,
                     const PaddedName& name);

// The record size, 128 when the program left it 0.
uint16_t fcbRecordSize(const AddressSpace& memory, const FcbAddress& fcb);
// The record of the sequential functions: current block * 128 + current record.
uint32_t fcbCurrentRecord(const AddressSpace& memory, const FcbAddress& fcb);
void setFcbCurrentRecord(AddressSpace& memory, const FcbAddress& fcb, uint32_t record);
// The random record, three bytes of it or four as the record size has it.
uint32_t fcbRandomRecord(const AddressSpace& memory, const FcbAddress& fcb);
void setFcbRandomRecord(AddressSpace& memory, const FcbAddress& fcb, uint32_t record);

uint32_t read32(const AddressSpace& memory, uint16_t segment, uint16_t offset);
void write32(AddressSpace& memory, uint16_t segment, uint16_t offset, uint32_t value);

}  // namespace rts86::host
