#pragma once
// The debugger's eight words in the resident code segment, seen through one installed
// image, and the countdown's constants.

#include <cstdint>

#include "resident/Resident.h"
#include "resident/ResidentLayout.h"

namespace rts86 {

// Statements between two looks at the keyboard; also the countdown of a stopped program.
constexpr int16_t POLL_INTERVAL = 100;
// After s: the next statement stops.
constexpr int16_t STEP_COUNT = -2;
// After c, and after each statement of the break record and segment.
constexpr int16_t CONTINUE_COUNT = -10;
// A countdown at or below this after its decrement is continue mode.
constexpr int16_t CONTINUE_MODE_LIMIT = -9;

class DebugState {
 public:
  explicit DebugState(const Resident& r) : r_(&r) {}

  uint16_t locationSegment() const { return get(layout::debug_state::LOCATION_SEGMENT); }
  uint16_t locationOffset() const { return get(layout::debug_state::LOCATION_OFFSET); }
  void setLocation(uint16_t segment, uint16_t offset) const {
    set(layout::debug_state::LOCATION_SEGMENT, segment);
    set(layout::debug_state::LOCATION_OFFSET, offset);
  }
  uint16_t stopFrame() const { return get(layout::debug_state::STOP_FRAME); }
  uint16_t stopRecord() const { return get(layout::debug_state::STOP_RECORD); }
  void setStop(uint16_t record, uint16_t frame) const {
    set(layout::debug_state::STOP_RECORD, record);
    set(layout::debug_state::STOP_FRAME, frame);
  }
  bool isErrorStop() const {
    return (get(layout::debug_state::MODE_FLAGS) & layout::MODE_ERROR_STOP) != 0;
  }
  // Error mode lasts as long as the stopped program.
  void endErrorMode() const {
    set(layout::debug_state::MODE_FLAGS,
        static_cast<uint16_t>(get(layout::debug_state::MODE_FLAGS) & ~layout::MODE_ERROR_STOP));
  }
  int16_t countdown() const { return static_cast<int16_t>(get(layout::debug_state::COUNTDOWN)); }
  void setCountdown(int16_t value) const {
    set(layout::debug_state::COUNTDOWN, static_cast<uint16_t>(value));
  }
  uint16_t breakRecord() const { return get(layout::debug_state::BREAK_RECORD); }
  uint16_t breakSegment() const { return get(layout::debug_state::BREAK_SEGMENT); }
  void setBreak(uint16_t record, uint16_t segment) const {
    set(layout::debug_state::BREAK_RECORD, record);
    set(layout::debug_state::BREAK_SEGMENT, segment);
  }

 private:
  uint16_t get(uint16_t offset) const { return r_->code16(offset); }
  void set(uint16_t offset, uint16_t value) const { r_->setCode16(offset, value); }

  const Resident* r_;
};

}  // namespace rts86
