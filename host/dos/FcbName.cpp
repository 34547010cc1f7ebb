/*
 * Turns text in the program's memory into the drive and name fields of an FCB. parseFcbName moves
 * one Cursor over the text: past blanks and perhaps one separator, then over a drive, the name
 * and, after a dot, the extension. parseField handles the last two alike and writes each straight
 * into the FCB. The flags decide which fields keep their old bytes when the text gives nothing for
 * them. The cursor's final offset tells the caller where to read on.
 */
#include "host/dos/FcbName.h"

#include <string_view>

#include "host/dos/CountryInfo.h"

namespace rts86::host {
namespace {

constexpr std::string_view SEPARATORS = ":.;,=+";
constexpr std::string_view TERMINATORS = ".\"/\\[]:|<>+=;,";
constexpr uint8_t BLANK = ' ';
constexpr uint8_t TAB = '\t';
constexpr uint8_t WILDCARD_ANY = '?';
constexpr uint8_t WILDCARD_REST = '*';
constexpr uint16_t NAME_FIELD = 1;
constexpr uint16_t NAME_LENGTH = 8;
constexpr uint16_t EXTENSION_FIELD = 9;
constexpr uint16_t EXTENSION_LENGTH = 3;

bool isBlank(uint8_t c) {
  return c == BLANK || c == TAB;
}

// Blanks, tabs and the other control characters end a name too, so a 0 byte or a carriage return
// stops the parse.
bool isTerminator(uint8_t c) {
  return c <= BLANK || TERMINATORS.find(static_cast<char>(c)) != std::string_view::npos;
}

// Reads the text with offsets wrapping in its segment, as the 8086 would.
struct Cursor {
  AddressSpace& memory;
  uint16_t segment;
  uint16_t offset;

  uint8_t peek(uint16_t ahead = 0) const {
    return memory.read8(segment, static_cast<uint16_t>(offset + ahead));
  }
  void advance(uint16_t by = 1) { offset = static_cast<uint16_t>(offset + by); }
  void skipBlanks() {
    // The count stops the loop after one full turn of the segment, which would otherwise never end
    // if it held nothing but blanks.
    for (uint32_t n = 0; n < 0x10000 && isBlank(peek()); ++n) advance();
  }
};

// Copies one field (name or extension) into the FCB. Returns whether the text had any
// character of it; sets `wildcards` on '?' or '*'.
bool parseField(Cursor& text, AddressSpace& memory, uint16_t fcbSegment, uint16_t at,
                uint16_t length, bool keep, bool& wildcards) {
  // Sized for the longer of the two fields; `length` must not exceed it.
  uint8_t field[NAME_LENGTH];
  uint16_t filled = 0;
  bool given = false;
  bool rest = false;
  for (uint32_t n = 0; n < 0x10000 && !isTerminator(text.peek()); ++n) {
    const uint8_t c = text.peek();
    text.advance();
    given = true;
    // Characters beyond the field are read but dropped, so the cursor still reaches the end of the
    // name: LONGFILENAME gives LONGFILE. A '?' among them does not count as a wildcard.
    if (rest || filled == length) continue;
    if (c == WILDCARD_REST) {
      wildcards = true;
      rest = true;
      while (filled < length) field[filled++] = WILDCARD_ANY;
      continue;
    }
    if (c == WILDCARD_ANY) wildcards = true;
    field[filled++] = uppercaseCharacter(c);
  }
  if (!given && keep) return false;
  while (filled < length) field[filled++] = BLANK;
  for (uint16_t i = 0; i < length; ++i) {
    memory.write8(fcbSegment, static_cast<uint16_t>(at + i), field[i]);
  }
  return given;
}

}  // namespace

FcbParse parseFcbName(AddressSpace& memory, uint16_t segment, uint16_t offset, uint16_t fcbSegment,
                      uint16_t fcbOffset, uint8_t flags, DriveExists driveExists,
                      const void* context) {
  Cursor text{memory, segment, offset};
  text.skipBlanks();
  if ((flags & parse_flags::SKIP_SEPARATORS) != 0 &&
      SEPARATORS.find(static_cast<char>(text.peek())) != std::string_view::npos) {
    text.advance();
    text.skipBlanks();
  }

  FcbParse result;
  // A drive is one character above blank with a colon right after it. B: stores 2; a character
  // that is no letter stores nothing, but both characters are passed over.
  if (text.peek(1) == ':' && text.peek() > BLANK) {
    const uint8_t letter = uppercaseCharacter(text.peek());
    text.advance(2);
    if (letter >= 'A' && letter <= 'Z') {
      const auto drive = static_cast<uint8_t>(letter - 'A' + 1);
      memory.write8(fcbSegment, fcbOffset, drive);
      // An absent drive is still stored and the rest still parsed; only the status tells of it.
      if (!driveExists(context, drive)) result.status = parse_status::INVALID_DRIVE;
    } else {
      result.status = parse_status::INVALID_DRIVE;
    }
  } else if ((flags & parse_flags::KEEP_DRIVE) == 0) {
    memory.write8(fcbSegment, fcbOffset, 0);  // the default drive
  }

  bool wildcards = false;
  (void)parseField(text, memory, fcbSegment, static_cast<uint16_t>(fcbOffset + NAME_FIELD),
                   NAME_LENGTH, (flags & parse_flags::KEEP_NAME) != 0, wildcards);
  if (text.peek() == '.') {
    text.advance();
    // A dot gives an extension, blank when nothing follows it.
    (void)parseField(text, memory, fcbSegment, static_cast<uint16_t>(fcbOffset + EXTENSION_FIELD),
                     EXTENSION_LENGTH, false, wildcards);
  } else if ((flags & parse_flags::KEEP_EXTENSION) == 0) {
    for (uint16_t i = 0; i < EXTENSION_LENGTH; ++i) {
      memory.write8(fcbSegment, static_cast<uint16_t>(fcbOffset + EXTENSION_FIELD + i), BLANK);
    }
  }
  // An invalid drive outranks wildcards, as AL can report only one of them.
  if (result.status != parse_status::INVALID_DRIVE && wildcards) {
    result.status = parse_status::WILDCARDS;
  }
  result.next = text.offset;
  return result;
}

}  // namespace rts86::host
