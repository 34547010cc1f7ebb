#pragma once
// Where a listed variable's value lies, by the kind of its VariableEntry, and how long
// it is.

#include <cstdint>
#include <optional>

#include "debugger/DebugTables.h"
#include "debugger/StopSession.h"

namespace rts86 {

struct ValueAddress {
  uint16_t segment;
  uint16_t offset;
};

// Kind 0: the stack segment at frame + offset; kind 1: the displayed code segment at
// anchor + offset; kind 2 and above: the SegmentTable's segment at the offset; kind -2:
// through the ReferenceSlot at frame + offset in the stack segment (a string through
// the far pointer that the slot's first word addresses there), storing the slot's
// length word as the reference length. nullopt for any other negative kind.
std::optional<ValueAddress> locateValue(const StopSession& session, const VariableEntry& entry);

// The longest value shown.
constexpr uint16_t VALUE_LENGTH_LIMIT = 64;

// The entry's length word, or the reference length where it is 0, cut to 64.
uint16_t valueLength(const Resident& r, const VariableEntry& entry);

}  // namespace rts86
