#pragma once
// The location line of a stop: a procedure's name and the source line of a return
// offset, or the bare offset where the procedure has no LineTable.

#include <cstdint>

#include "debugger/DebugTables.h"
#include "resident/Resident.h"

namespace rts86 {

// The line of the last LineTable entry whose code offset does not exceed
// `returnOffset` (signed comparison), the search ending at the first entry that does;
// -1 when the first entry's code offset already exceeds it. The first entry is always
// read. The record must have a LineTable.
int16_t lineOf(const ProcedureRecord& record, uint16_t returnOffset);

// Builds the location line in its buffer (name, blank, formatDecimal of the line, or
// formatHex of the offset and a blank, then CR LF) and prints it with printText, so a
// '$' in the name ends the printed line there.
void showLocation(const Resident& r, const ProcedureRecord& record, uint16_t returnOffset);

}  // namespace rts86
