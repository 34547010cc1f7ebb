#pragma once
// Where the debugger's texts, line buffers and persistent words lie in its region of
// the resident code segment (layout::DEBUGGER_REGION). The buffers are rebuilt for each
// line and printed with printText, so they carry their '$' terminator.

#include <cstdint>

#include "resident/ResidentLayout.h"

namespace rts86::debugger_layout {

// "Debug:$"
constexpr uint16_t PROMPT_TEXT = layout::DEBUGGER_REGION + 0x000;
constexpr uint16_t PROMPT_SLOT = 0x10;

// The location line: name (columns 1 to 8), a blank, the line or code offset (10 to
// 15), then CR LF '$'.
constexpr uint16_t LOCATION_LINE = PROMPT_TEXT + PROMPT_SLOT;
constexpr uint16_t LOCATION_NAME_COLUMN = 0;
constexpr uint16_t LOCATION_VALUE_COLUMN = 9;
constexpr uint16_t LOCATION_LINE_WIDTH = 15;
constexpr uint16_t LOCATION_LINE_SLOT = 0x20;

// The register line template, six gaps of six characters after "XX=".
constexpr uint16_t REGISTER_LINE = LOCATION_LINE + LOCATION_LINE_SLOT;
constexpr uint16_t REGISTER_FIELD_STRIDE = 9;  // "BX=" and the gap
constexpr uint16_t REGISTER_VALUE_COLUMN = 3;  // the gap after "BX="
constexpr uint16_t REGISTER_LINE_SLOT = 0x40;

// The dump buffer: a line's head ("b800:0100=") or one word ("1234 "), with its '$'.
constexpr uint16_t DUMP_BUFFER = REGISTER_LINE + REGISTER_LINE_SLOT;
constexpr uint16_t DUMP_BUFFER_BYTES = 12;
constexpr uint16_t DUMP_BUFFER_SLOT = 0x10;

// The variable line: name (columns 1 to 8), "=", then the value text area with its '$'.
constexpr uint16_t VARIABLE_LINE = DUMP_BUFFER + DUMP_BUFFER_SLOT;
constexpr uint16_t VARIABLE_NAME_COLUMN = 0;
constexpr uint16_t VARIABLE_EQUALS_COLUMN = 8;
constexpr uint16_t VARIABLE_VALUE_COLUMN = 9;
constexpr uint16_t VARIABLE_VALUE_AREA = 66;
constexpr uint16_t VARIABLE_LINE_SLOT = 0x50;

// Persistent words of the variable display.
constexpr uint16_t PAGE_COUNTER = VARIABLE_LINE + VARIABLE_LINE_SLOT;  // signed
constexpr uint16_t REFERENCE_LENGTH = PAGE_COUNTER + 2;

constexpr uint16_t DEBUGGER_IMAGE_END = REFERENCE_LENGTH + 2;
static_assert(DEBUGGER_IMAGE_END <= layout::DEBUGGER_REGION_END);
static_assert(VARIABLE_VALUE_COLUMN + VARIABLE_VALUE_AREA <= VARIABLE_LINE_SLOT);

}  // namespace rts86::debugger_layout
