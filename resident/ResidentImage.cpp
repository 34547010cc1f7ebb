#include "resident/ResidentImage.h"

#include <algorithm>
#include <string_view>

#include "arith/NumericImage.h"
#include "debugger/StatementHook.h"
#include "machine/HostEntry.h"
#include "resident/Console.h"
#include "resident/CoreTexts.h"
#include "resident/Resident.h"
#include "resident/ServiceId.h"

namespace rts86 {
namespace {

constexpr std::string_view kNotEnoughMemory{"not enough memory\n", 19};  // with its NUL

void layBytes(AddressSpace& memory, uint16_t segment, uint16_t offset, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    memory.write8(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
  }
}

void layHostEntry(AddressSpace& memory, uint16_t segment, uint16_t offset) {
  memory.write8(segment, offset, HOST_ENTRY_BYTE0);
  memory.write8(segment, static_cast<uint16_t>(offset + 1), HOST_ENTRY_BYTE1);
}

void writeVector(AddressSpace& memory, uint8_t vector, uint16_t segment, uint16_t offset) {
  memory.write16(0, static_cast<uint16_t>(vector * 4), offset);
  memory.write16(0, static_cast<uint16_t>(vector * 4 + 2), segment);
}

Leave install(AddressSpace& memory, Dos& dos, uint16_t pspSegment, uint16_t dataSegment) {
  const uint16_t codeSegment = residentCodeSegment(pspSegment);
  memory.write16(codeSegment, layout::RESIDENT_DS, dataSegment);
  writeVector(memory, SERVICE_VECTOR, codeSegment, layout::SERVICE_ENTRY);
  writeVector(memory, STATEMENT_VECTOR, codeSegment, layout::STATEMENT_ENTRY);
  // Counted from the prefix, so it does not depend on where DOS loaded the program.
  const uint32_t keep = 0x100 + uint32_t{static_cast<uint16_t>(dataSegment - codeSegment)} * 16 +
                        layout::RESIDENT_DATA_BYTES;
  dos.keepResident(pspSegment, static_cast<uint16_t>(keep));
  return Leave::ended;
}

}  // namespace

void loadResidentImage(AddressSpace& memory, uint16_t pspSegment) {
  const uint16_t code = residentCodeSegment(pspSegment);
  const uint16_t data = residentDataSegment(pspSegment);
  for (uint32_t i = 0; i < layout::CODE_BYTES; ++i)
    memory.write8(code, static_cast<uint16_t>(i), 0);
  for (uint32_t i = 0; i < layout::NUMERIC_ERROR_CODE; ++i) {
    memory.write8(data, static_cast<uint16_t>(i), 0);
  }
  // jmp near startup
  memory.write8(code, layout::STARTUP_JUMP, 0xE9);
  memory.write16(code, layout::STARTUP_JUMP + 1, layout::STARTUP_ENTRY - 3);
  layHostEntry(memory, code, layout::SERVICE_ENTRY);
  layHostEntry(memory, code, layout::STATEMENT_ENTRY);
  layHostEntry(memory, code, layout::STARTUP_ENTRY);
  for (const auto& text : core_text::kTexts) layBytes(memory, code, text.offset, text.bytes);
  layDebuggerImage(memory, code);

  memory.write16(data, layout::UNINITIALISED_OFFSET_WORD, layout::NUMERIC_ERROR_CODE);
  memory.write16(data, layout::UNINITIALISED_LENGTH_WORD, 2);
  layNumericImage(memory, data);
  layBytes(memory, data, layout::NOT_ENOUGH_MEMORY_TEXT, kNotEnoughMemory);
}

Leave startup(AddressSpace& memory, Dos& dos, uint16_t pspSegment) {
  const uint16_t data = residentDataSegment(pspSegment);
  const int32_t paragraphs = int32_t{memory.read16(pspSegment, 2)} - int32_t{data};
  const int32_t bytes = std::min(paragraphs - 1, int32_t{0xFFF}) * 16;
  if (paragraphs <= 0 || bytes < layout::STARTUP_STACK_TOP) {
    writeTextAt(dos, memory, data, layout::NOT_ENOUGH_MEMORY_TEXT);
    dos.terminate(2);
    return Leave::ended;
  }
  memory.write16(data, layout::NUMERIC_ERROR_CODE, 0);
  return install(memory, dos, pspSegment, data);
}

}  // namespace rts86
