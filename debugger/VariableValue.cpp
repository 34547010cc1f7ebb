#include "debugger/VariableValue.h"

#include <algorithm>

#include "debugger/DebuggerLayout.h"

namespace rts86 {

std::optional<ValueAddress> locateValue(const StopSession& session, const VariableEntry& entry) {
  const AddressSpace& memory = session.r.memory();
  const uint16_t stack = session.ctx.regs.ss();
  const auto inFrame = static_cast<uint16_t>(session.shownFrame + entry.offset);
  if (entry.kind == KIND_FRAME) return ValueAddress{stack, inFrame};
  if (entry.kind == KIND_CODE) {
    return ValueAddress{session.shownSegment(),
                        static_cast<uint16_t>(session.shownRecord + entry.offset)};
  }
  if (entry.kind >= KIND_FIRST_SEGMENT) {
    return ValueAddress{session.record().segmentOfKind(entry.kind), entry.offset};
  }
  if (entry.kind != KIND_REFERENCE) return std::nullopt;

  const ReferenceSlot slot = readReferenceSlot(memory, stack, inFrame);
  session.r.setCode16(debugger_layout::REFERENCE_LENGTH, slot.length);
  if (entry.typeCode != TYPE_STRING) return ValueAddress{slot.segment, slot.offset};
  // A string's slot addresses a far pointer to the text.
  return ValueAddress{memory.read16(stack, static_cast<uint16_t>(slot.offset + 2)),
                      memory.read16(stack, slot.offset)};
}

uint16_t valueLength(const Resident& r, const VariableEntry& entry) {
  const uint16_t length =
      entry.length != 0 ? entry.length : r.code16(debugger_layout::REFERENCE_LENGTH);
  return std::min(length, VALUE_LENGTH_LIMIT);
}

}  // namespace rts86
