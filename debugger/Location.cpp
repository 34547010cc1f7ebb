#include "debugger/Location.h"

#include "debugger/DebuggerLayout.h"
#include "debugger/TextHelpers.h"
#include "resident/Console.h"

namespace rts86 {

int16_t lineOf(const ProcedureRecord& record, uint16_t returnOffset) {
  LineTableCursor cursor{record.memory(), record.segment(), record.lineTable()};
  int16_t result = -1;
  do {
    const LineTableEntry entry = cursor.next();
    if (signedBelow(returnOffset, entry.codeOffset)) break;
    result = static_cast<int16_t>(entry.line);
  } while (cursor.hasMore());
  return result;
}

void showLocation(const Resident& r, const ProcedureRecord& record, uint16_t returnOffset) {
  namespace dl = debugger_layout;
  constexpr uint16_t value = dl::LOCATION_LINE + dl::LOCATION_VALUE_COLUMN;
  if (record.hasLineTable()) {
    writeCodeChars(r, value, formatDecimal(static_cast<uint16_t>(lineOf(record, returnOffset))));
  } else {
    writeCodeChars(r, value, formatHex(returnOffset));
    r.setCode8(static_cast<uint16_t>(value + 5), ' ');
  }
  writeCodeBytes(r, dl::LOCATION_LINE + dl::LOCATION_NAME_COLUMN, record.name());
  printCodeText(r, dl::LOCATION_LINE);
  r.dos().locationShown(record.segment(), record.anchor(), returnOffset);
}

}  // namespace rts86
