#include <string_view>

#include "debugger/DebuggerLayout.h"
#include "debugger/StatementHook.h"

namespace rts86 {
namespace {

namespace dl = debugger_layout;

constexpr std::string_view kPrompt = "Debug:$";
constexpr std::string_view kRegisterLine =
    "BX=      DI=      DS=      ES=      CS=      IP=      \r\n$";
// Columns 1 to 8 and 10 to 15 are rewritten for every line.
constexpr std::string_view kLocationLine =
    "         "
    "      "
    "\r\n$";

void lay(AddressSpace& memory, uint16_t segment, uint16_t offset, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    memory.write8(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(text[i]));
  }
}

static_assert(kPrompt.size() <= dl::PROMPT_SLOT);
static_assert(kRegisterLine.size() <= dl::REGISTER_LINE_SLOT);
static_assert(kLocationLine.size() == dl::LOCATION_LINE_WIDTH + 3);

}  // namespace

void layDebuggerImage(AddressSpace& memory, uint16_t codeSegment) {
  lay(memory, codeSegment, dl::PROMPT_TEXT, kPrompt);
  lay(memory, codeSegment, dl::LOCATION_LINE, kLocationLine);
  lay(memory, codeSegment, dl::REGISTER_LINE, kRegisterLine);
  lay(memory, codeSegment, dl::VARIABLE_LINE + dl::VARIABLE_EQUALS_COLUMN, "=");
  // The dump and variable buffers are filled before each print; the page counter and
  // the reference length start at 0 with the rest of the image.
  memory.write16(codeSegment, dl::PAGE_COUNTER, 0);
  memory.write16(codeSegment, dl::REFERENCE_LENGTH, 0);
}

}  // namespace rts86
