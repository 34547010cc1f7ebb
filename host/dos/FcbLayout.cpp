/*
 * Reads and writes the fields of an FCB in the program's memory. fcbAt comes first: it finds the
 * standard part behind a possible extended prefix, and the other FCB functions add their field
 * offsets to the address it returns. Nothing is cached, so each call sees what the program has
 * written since. Offsets wrap at 64 KB within the segment.
 */
#include "host/dos/FcbLayout.h"

#include "host/dos/CountryInfo.h"

namespace rts86::host {

// An extended FCB at offset 5Ch has its attributes at 62h and its drive byte at 63h, and 63h
// becomes the offset; a plain one keeps 5Ch and attributes 0.
FcbAddress fcbAt(const AddressSpace& memory, uint16_t segment, uint16_t offset) {
  FcbAddress fcb{segment, offset, false, 0};
  if (memory.read8(segment, offset) == fcb::EXTENDED_FLAG) {
    fcb.extended = true;
    fcb.attributes =
        memory.read8(segment, static_cast<uint16_t>(offset + fcb::EXTENDED_ATTRIBUTES));
    fcb.offset = static_cast<uint16_t>(offset + fcb::EXTENDED_PREFIX);
  }
  return fcb;
}

PaddedName fcbPaddedName(const AddressSpace& memory, const FcbAddress& fcb, uint16_t field) {
  PaddedName name;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = memory.read8(fcb.segment, fcb.at(static_cast<uint16_t>(field + i)));
    name[i] = static_cast<char>(uppercaseCharacter(c));
  }
  return name;
}

void writePaddedName(AddressSpace& memory, uint16_t segment, uint16_t offset,
                     const PaddedName& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    memory.write8(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(name[i]));
  }
}

uint16_t fcbRecordSize(const AddressSpace& memory, const FcbAddress& fcb) {
  const uint16_t size = memory.read16(fcb.segment, fcb.at(fcb::RECORD_SIZE));
  return size == 0 ? fcb::DEFAULT_RECORD_SIZE : size;
}

uint32_t fcbCurrentRecord(const AddressSpace& memory, const FcbAddress& fcb) {
  const uint32_t block = memory.read16(fcb.segment, fcb.at(fcb::CURRENT_BLOCK));
  const uint32_t record = memory.read8(fcb.segment, fcb.at(fcb::CURRENT_RECORD));
  return block * fcb::RECORDS_PER_BLOCK + record;
}

// The inverse of fcbCurrentRecord: record 300 is stored as block 2, record 44.
void setFcbCurrentRecord(AddressSpace& memory, const FcbAddress& fcb, uint32_t record) {
  memory.write16(fcb.segment, fcb.at(fcb::CURRENT_BLOCK),
                 static_cast<uint16_t>(record / fcb::RECORDS_PER_BLOCK));
  memory.write8(fcb.segment, fcb.at(fcb::CURRENT_RECORD),
                static_cast<uint8_t>(record % fcb::RECORDS_PER_BLOCK));
}

uint32_t fcbRandomRecord(const AddressSpace& memory, const FcbAddress& fcb) {
  const uint32_t record = read32(memory, fcb.segment, fcb.at(fcb::RANDOM_RECORD));
  // With records of 64 bytes or more the fourth byte is not part of the number, so whatever the
  // program keeps there is masked off.
  return fcbRecordSize(memory, fcb) >= fcb::SHORT_RANDOM_FROM ? record & 0x00FFFFFF : record;
}

void setFcbRandomRecord(AddressSpace& memory, const FcbAddress& fcb, uint32_t record) {
  memory.write16(fcb.segment, fcb.at(fcb::RANDOM_RECORD), static_cast<uint16_t>(record));
  memory.write8(fcb.segment, fcb.at(fcb::RANDOM_RECORD + 2), static_cast<uint8_t>(record >> 16));
  // The fourth byte is written only where it belongs to the number; otherwise it is left
  // untouched.
  if (fcbRecordSize(memory, fcb) < fcb::SHORT_RANDOM_FROM) {
    memory.write8(fcb.segment, fcb.at(fcb::RANDOM_RECORD + 3), static_cast<uint8_t>(record >> 24));
  }
}

uint32_t read32(const AddressSpace& memory, uint16_t segment, uint16_t offset) {
  // The low word comes first. The high word is widened before the shift, as a 16-bit value would
  // be promoted to a signed int and could shift into its sign bit.
  return memory.read16(segment, offset) |
         uint32_t{memory.read16(segment, static_cast<uint16_t>(offset + 2))} << 16;
}

void write32(AddressSpace& memory, uint16_t segment, uint16_t offset, uint32_t value) {
  memory.write16(segment, offset, static_cast<uint16_t>(value));
  memory.write16(segment, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

}  // namespace rts86::host
