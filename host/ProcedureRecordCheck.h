#pragma once
// Whether a location's ProcedureRecord can be one that a compiler laid: the debugger
// trusts the tables, so a record found through a wrong BX shows bytes as a name and a
// line table read from wherever its size words point.

#include <optional>
#include <string>

#include "debugger/DebugTables.h"

namespace rts86::host {

// nullopt when the record looks sound; otherwise what is wrong with it, as a phrase.
// A sound name is a letter or '_', then letters, digits and '_', blank-padded; a sound
// line table lies below the anchor without wrapping past the segment's start.
std::optional<std::string> recordFault(const ProcedureRecord& record);

// The name as a line of text shows it: without its padding, bytes that are no printable
// ASCII as \xNN.
std::string printableName(const ProcedureName& name);

}  // namespace rts86::host
