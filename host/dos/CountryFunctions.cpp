// The country functions: 38h (country information), 63h (double-byte lead bytes: none),
// 65h (extended country information, capitals), 66h (code page). One country (the United
// States, 1) and one code page (437) exist; asking for another fails with error 2, as
// DOS answers for a country it has no information on.

#include "host/dos/CountryInfo.h"
#include "host/dos/DosFunctions.h"
#include "host/dos/KernelLayout.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

using kernel_layout::KERNEL_SEGMENT;

constexpr uint16_t SET_COUNTRY = 0xFFFF;  // 38h with DX = FFFFh sets the country
constexpr uint8_t COUNTRY_IN_BX = 0xFF;
constexpr uint16_t CURRENT = 0xFFFF;  // 65h: the current country or code page
constexpr uint8_t INVALID_SUBFUNCTION = 0xFF;

// 65h's subfunctions: a record of information, or a far pointer to a table.
namespace extended {
constexpr uint8_t GENERAL = 0x01;
constexpr uint8_t UPPERCASE = 0x02;
constexpr uint8_t FILENAME_UPPERCASE = 0x04;
constexpr uint8_t FILENAME_CHARS = 0x05;
constexpr uint8_t DOUBLE_BYTE = 0x07;
constexpr uint8_t CAPITAL_OF_CHARACTER = 0x20;
constexpr uint8_t CAPITALS_OF_STRING = 0x21;
constexpr uint8_t CAPITALS_OF_ASCIIZ = 0x22;
constexpr uint8_t YES_OR_NO = 0x23;
// A0h to A2h: as 20h to 22h with the file name table, which is the same here.
constexpr uint8_t FILENAME_FORMS = 0x80;
constexpr uint16_t POINTER_RECORD_BYTES = 5;
constexpr uint16_t GENERAL_RECORD_BYTES = 7 + COUNTRY_INFO_BYTES;
}  // namespace extended

bool knownCountry(uint16_t country) {
  return country == 0 || country == COUNTRY_US;
}

void writeBytes(AddressSpace& memory, uint16_t segment, uint16_t offset, const uint8_t* bytes,
                uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    memory.write8(segment, static_cast<uint16_t>(offset + i), bytes[i]);
  }
}

void capitalize(AddressSpace& memory, uint16_t segment, uint16_t offset, uint32_t count,
                bool toNul) {
  for (uint32_t i = 0; i < count; ++i) {
    const auto at = static_cast<uint16_t>(offset + i);
    const uint8_t c = memory.read8(segment, at);
    if (toNul && c == 0) return;
    memory.write8(segment, at, uppercaseCharacter(c));
  }
}

DosOutcome tablePointer(Kernel& kernel, Registers& regs, uint8_t id, uint16_t table) {
  if (regs.cx() < extended::POINTER_RECORD_BYTES) {
    fail(regs, DosError::invalidFunction);
    return DosOutcome::resume;
  }
  const uint8_t record[extended::POINTER_RECORD_BYTES] = {
      id, lowByte(table), highByte(table), lowByte(KERNEL_SEGMENT), highByte(KERNEL_SEGMENT)};
  writeBytes(kernel.memory(), regs.es(), regs.di(), record, extended::POINTER_RECORD_BYTES);
  regs.cx() = extended::POINTER_RECORD_BYTES;
  succeed(regs);
  return DosOutcome::resume;
}

DosOutcome generalInformation(Kernel& kernel, Registers& regs) {
  if (regs.cx() < extended::POINTER_RECORD_BYTES) {
    fail(regs, DosError::invalidFunction);
    return DosOutcome::resume;
  }
  uint8_t record[extended::GENERAL_RECORD_BYTES] = {extended::GENERAL,
                                                    lowByte(extended::GENERAL_RECORD_BYTES - 3),
                                                    highByte(extended::GENERAL_RECORD_BYTES - 3),
                                                    lowByte(COUNTRY_US),
                                                    highByte(COUNTRY_US),
                                                    lowByte(CODE_PAGE_437),
                                                    highByte(CODE_PAGE_437)};
  const auto info = countryInformation();
  for (size_t i = 0; i < info.size(); ++i) record[7 + i] = info[i];
  const auto count = std::min<uint16_t>(regs.cx(), extended::GENERAL_RECORD_BYTES);
  writeBytes(kernel.memory(), regs.es(), regs.di(), record, count);
  regs.cx() = count;
  succeed(regs);
  return DosOutcome::resume;
}

uint16_t yesOrNo(uint8_t c) {
  if (c == 'Y' || c == 'y') return 1;
  if (c == 'N' || c == 'n') return 0;
  return 2;
}

}  // namespace

DosOutcome countryInfo(Kernel& kernel, Registers& regs) {
  const uint16_t country = al(regs) == COUNTRY_IN_BX ? regs.bx() : al(regs);
  if (!knownCountry(country)) {
    fail(regs, DosError::fileNotFound);
    return DosOutcome::resume;
  }
  if (regs.dx() != SET_COUNTRY) {
    const auto info = countryInformation();
    writeBytes(kernel.memory(), regs.ds(), regs.dx(), info.data(), COUNTRY_INFO_BYTES);
  }
  regs.ax() = COUNTRY_US;
  regs.bx() = COUNTRY_US;
  succeed(regs);
  return DosOutcome::resume;
}

DosOutcome leadByteTable(Kernel&, Registers& regs) {
  switch (al(regs)) {
    case 0x00:
      regs.ds() = KERNEL_SEGMENT;
      regs.si() = country_layout::LEAD_BYTES + 2;
      setAl(regs, 0);
      succeed(regs);
      break;
    case 0x01:  // the interim console flag: there is no double-byte input to show
      setAl(regs, 0);
      break;
    case 0x02:
      setLow(regs.dx(), 0);
      setAl(regs, 0);
      break;
    default:
      setAl(regs, INVALID_SUBFUNCTION);
      break;
  }
  return DosOutcome::resume;
}

DosOutcome extendedCountryInfo(Kernel& kernel, Registers& regs) {
  uint8_t function = al(regs);
  if (function >= extended::FILENAME_FORMS + extended::CAPITAL_OF_CHARACTER &&
      function <= extended::FILENAME_FORMS + extended::CAPITALS_OF_ASCIIZ) {
    function = static_cast<uint8_t>(function - extended::FILENAME_FORMS);
  }
  AddressSpace& memory = kernel.memory();
  switch (function) {
    case extended::CAPITAL_OF_CHARACTER:
      setLow(regs.dx(), uppercaseCharacter(dl(regs)));
      succeed(regs);
      return DosOutcome::resume;
    case extended::CAPITALS_OF_STRING:
      capitalize(memory, regs.ds(), regs.dx(), regs.cx(), false);
      succeed(regs);
      return DosOutcome::resume;
    case extended::CAPITALS_OF_ASCIIZ:
      capitalize(memory, regs.ds(), regs.dx(), 0x10000, true);
      succeed(regs);
      return DosOutcome::resume;
    case extended::YES_OR_NO:
      regs.ax() = yesOrNo(dl(regs));
      succeed(regs);
      return DosOutcome::resume;
    default:
      break;
  }
  const bool ours = (regs.bx() == CURRENT || regs.bx() == CODE_PAGE_437) &&
                    (regs.dx() == CURRENT || knownCountry(regs.dx()));
  if (!ours) {
    fail(regs, DosError::fileNotFound);
    return DosOutcome::resume;
  }
  switch (function) {
    case extended::GENERAL:
      return generalInformation(kernel, regs);
    case extended::UPPERCASE:
    case extended::FILENAME_UPPERCASE:
      return tablePointer(kernel, regs, function, country_layout::UPPERCASE_TABLE);
    case extended::FILENAME_CHARS:
      return tablePointer(kernel, regs, function, country_layout::FILENAME_CHARS);
    case extended::DOUBLE_BYTE:
      return tablePointer(kernel, regs, function, country_layout::LEAD_BYTES);
    default:
      // The collating table (06h) among them: this DOS has none to point at.
      fail(regs, DosError::invalidFunction);
      return DosOutcome::resume;
  }
}

DosOutcome codePage(Kernel&, Registers& regs) {
  switch (al(regs)) {
    case 0x01:
      regs.bx() = CODE_PAGE_437;
      regs.dx() = CODE_PAGE_437;
      succeed(regs);
      break;
    case 0x02:
      if (regs.bx() == CODE_PAGE_437) {
        succeed(regs);
      } else {
        fail(regs, DosError::fileNotFound);
      }
      break;
    default:
      fail(regs, DosError::invalidFunction);
      break;
  }
  return DosOutcome::resume;
}

}  // namespace rts86::host
