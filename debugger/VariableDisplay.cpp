#include "debugger/VariableDisplay.h"

#include "debugger/DebuggerLayout.h"
#include "debugger/TextHelpers.h"
#include "debugger/ValueViews.h"
#include "debugger/VariableValue.h"
#include "resident/Console.h"

namespace rts86 {
namespace {

namespace dl = debugger_layout;

constexpr int16_t FIRST_PAGE = 12;
constexpr int16_t NEXT_PAGE = 16;

bool isListed(const VariableEntry& entry) {
  return entry.entryClass == CLASS_VARIABLE || entry.entryClass == CLASS_ARRAY;
}

// Counts one entry for the page; when the page is full, waits for a key (echoed, no
// command). false: the console's input ended.
bool countForPage(const Resident& r) {
  const auto left = static_cast<int16_t>(r.code16(dl::PAGE_COUNTER) - 1);
  r.setCode16(dl::PAGE_COUNTER, static_cast<uint16_t>(left));
  if (left > 0) return true;
  r.setCode16(dl::PAGE_COUNTER, static_cast<uint16_t>(NEXT_PAGE));
  return readKey(r).has_value();
}

void showEntry(StopSession& s, const VariableEntry& entry, ValueAddress value) {
  const uint16_t length = valueLength(s.r, entry);
  if (entry.typeCode == TYPE_STRING) {
    writeStringView(s.r, value, length);
    printCodeText(s.r, dl::VARIABLE_LINE);
  } else {
    loadOperandBuffer(s.r, value);
    writeRawView(s.r, value, length);
    printCodeText(s.r, dl::VARIABLE_LINE);
    printFormattedView(s.r, s.ctx, entry.typeCode, length);
  }
  printNewLine(s.r);
}

}  // namespace

CommandResult listVariables(StopSession& session) {
  const Resident& r = session.r;
  printNewLine(r);
  r.setCode16(dl::PAGE_COUNTER, static_cast<uint16_t>(FIRST_PAGE));
  const ProcedureRecord record = session.record();
  const TableBounds list = record.variableList();
  uint16_t at = list.begin;
  for (uint32_t n = 0; n < VARIABLE_WALK_LIMIT && signedBelow(at, list.end);
       ++n, at = static_cast<uint16_t>(at + VARIABLE_ENTRY_BYTES)) {
    const VariableEntry entry = readVariableEntry(r.memory(), record.segment(), at);
    if (!isListed(entry)) continue;
    if (!countForPage(r)) return Leave::ended;
    writeCodeBytes(r, dl::VARIABLE_LINE + dl::VARIABLE_NAME_COLUMN, entry.name);
    // Other negative kinds are counted but not shown.
    if (const std::optional<ValueAddress> value = locateValue(session, entry)) {
      showEntry(session, entry, *value);
    }
  }
  return BACK_TO_PROMPT;
}

}  // namespace rts86
