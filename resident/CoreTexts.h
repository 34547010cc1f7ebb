#pragma once
// The '$'-terminated texts of the resident core and of the run-time errors, at fixed
// offsets of the code segment's core region.

#include <cstdint>
#include <string_view>

#include "resident/ResidentLayout.h"

namespace rts86::core_text {

constexpr uint16_t NEW_LINE = layout::CORE_TEXTS + 0x00;
constexpr uint16_t BANNER_PREFIX = layout::CORE_TEXTS + 0x04;
constexpr uint16_t BANNER_SUFFIX = layout::CORE_TEXTS + 0x14;
// One 16-byte slot per RuntimeError, in the order of the enumeration.
constexpr uint16_t ERROR_MESSAGES = layout::CORE_TEXTS + 0x20;
constexpr uint16_t ERROR_MESSAGE_SLOT = 0x10;

struct Text {
  uint16_t offset;
  std::string_view bytes;  // including the '$'
};

inline constexpr Text kTexts[] = {
    {NEW_LINE, "\r\n$"},
    {BANNER_PREFIX, "\r\n\x1b[7mError: $"},
    {BANNER_SUFFIX, "\x1b[0m\r\n$"},
    {ERROR_MESSAGES + 0 * ERROR_MESSAGE_SLOT, "Stackoverflow$"},
    {ERROR_MESSAGES + 1 * ERROR_MESSAGE_SLOT, "Arrayindex$"},
    {ERROR_MESSAGES + 2 * ERROR_MESSAGE_SLOT, "Substring$"},
    {ERROR_MESSAGES + 3 * ERROR_MESSAGE_SLOT, "Parameter #$"},
    {ERROR_MESSAGES + 4 * ERROR_MESSAGE_SLOT, "REAL overflow$"},
    {ERROR_MESSAGES + 5 * ERROR_MESSAGE_SLOT, "DOUBLE overflow$"},
};

}  // namespace rts86::core_text
