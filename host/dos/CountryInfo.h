#pragma once
// The country information DOS gives programs: the United States' conventions and code
// page 437, the only country and code page this DOS has. The tables that programs reach
// by far pointers (the case map routine, the upper-case and file name tables, the empty
// table of double-byte lead bytes) lie in the kernel's segment.

#include <array>
#include <cstdint>

#include "machine/AddressSpace.h"

namespace rts86::host {

constexpr uint16_t COUNTRY_US = 1;
constexpr uint16_t CODE_PAGE_437 = 437;
constexpr uint16_t COUNTRY_INFO_BYTES = 34;

// Where the tables lie in the kernel's segment (kernel_layout::KERNEL_SEGMENT).
namespace country_layout {
constexpr uint16_t CASE_MAP_ROUTINE = 0x30;  // far-called with AL; AL in capitals, RETF
constexpr uint16_t UPPERCASE_TABLE = 0x40;   // word 80h, then 80h..FFh in capitals
constexpr uint16_t FILENAME_CHARS = 0xC2;    // word size, the characters names may hold
constexpr uint16_t LEAD_BYTES = 0xDA;        // word 0 (no ranges), then the 0, 0 that ends them
constexpr uint16_t END = 0xDE;
}  // namespace country_layout

// `c` in capitals, as the upper-case table has it (a-z, and the accented letters of
// code page 437, those without a capital form as their plain letter).
uint8_t uppercaseCharacter(uint8_t c);

// The country information of 38h: date format, currency, separators, and the case map
// routine's far pointer.
std::array<uint8_t, COUNTRY_INFO_BYTES> countryInformation();

// Lays the tables and the case map routine in the kernel's segment.
void layCountryTables(AddressSpace& memory);

}  // namespace rts86::host
