#pragma once
// Parsing a file name into a file control block, as function 29h does: a drive, a name
// of eight characters and an extension of three, blank-padded, in capitals, '*' filling
// its field with '?'.

#include <cstdint>

#include "machine/AddressSpace.h"

namespace rts86::host {

// Bits of 29h's AL.
namespace parse_flags {
constexpr uint8_t SKIP_SEPARATORS = 0x01;  // a leading separator (: . ; , = +) is skipped
constexpr uint8_t KEEP_DRIVE = 0x02;       // the FCB's drive changes only if one is given
constexpr uint8_t KEEP_NAME = 0x04;        // likewise its name
constexpr uint8_t KEEP_EXTENSION = 0x08;   // likewise its extension
}  // namespace parse_flags

// 29h's AL on return.
namespace parse_status {
constexpr uint8_t PLAIN = 0x00;
constexpr uint8_t WILDCARDS = 0x01;
constexpr uint8_t INVALID_DRIVE = 0xFF;
}  // namespace parse_status

struct FcbParse {
  uint16_t next = 0;  // offset of the first character after the name
  uint8_t status = parse_status::PLAIN;
};

using DriveExists = bool (*)(const void* context, uint8_t drive);

// Parses the text at segment:offset into the FCB at fcbSegment:fcbOffset (its drive
// byte and eleven name bytes). `driveExists` tells whether a given drive (1 = A:) exists.
FcbParse parseFcbName(AddressSpace& memory, uint16_t segment, uint16_t offset, uint16_t fcbSegment,
                      uint16_t fcbOffset, uint8_t flags, DriveExists driveExists,
                      const void* context);

}  // namespace rts86::host
