#include "debugger/MemoryDump.h"

#include "debugger/DebuggerLayout.h"
#include "debugger/TextHelpers.h"
#include "resident/Console.h"

namespace rts86 {
namespace {

namespace dl = debugger_layout;

constexpr int WORDS_PER_LINE = 8;
constexpr uint16_t HEX_DIGITS = 4;  // formatHex's 'H' follows them

// formatHex of the value with `after` over its 'H', at `column` of the dump buffer.
void putHex(const Resident& r, uint16_t column, uint16_t value, char after) {
  HexText text = formatHex(value);
  text[HEX_DIGITS] = after;
  writeCodeChars(r, static_cast<uint16_t>(dl::DUMP_BUFFER + column), text);
}

void terminateAt(const Resident& r, uint16_t column) {
  r.setCode8(static_cast<uint16_t>(dl::DUMP_BUFFER + column), '$');
}

void printLine(const Resident& r, uint16_t segment, uint16_t offset) {
  printNewLine(r);
  putHex(r, 0, segment, ':');
  putHex(r, HEX_DIGITS + 1, offset, '=');
  terminateAt(r, 2 * (HEX_DIGITS + 1));
  printCodeText(r, dl::DUMP_BUFFER);
  for (int i = 0; i < WORDS_PER_LINE; ++i) {
    putHex(r, 0, r.memory().read16(segment, static_cast<uint16_t>(offset + 2 * i)), ' ');
    terminateAt(r, HEX_DIGITS + 1);
    printCodeText(r, dl::DUMP_BUFFER);
  }
}

}  // namespace

CommandResult dumpMemory(StopSession& session) {
  const std::optional<uint16_t> segment = readHex(session.r);
  if (!segment) return Leave::ended;
  const std::optional<uint16_t> offset = readHex(session.r);
  if (!offset) return Leave::ended;
  for (uint16_t at = *offset;; at = static_cast<uint16_t>(at + 2 * WORDS_PER_LINE)) {
    printLine(session.r, *segment, at);
    const std::optional<uint8_t> key = readKey(session.r);
    if (!key) return Leave::ended;
    if (*key != ' ') return BACK_TO_PROMPT;
  }
}

}  // namespace rts86
