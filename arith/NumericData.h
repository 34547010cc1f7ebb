#pragma once
// What the numeric library and the formatted output keep in the resident data segment,
// from numeric_layout::LIBRARY_DATA on: the texts of the overflow report and the DOUBLE
// constants of the value text's scaling, with the bytes that layNumericImage lays.

#include <cstdint>

#include "arith/NumericLayout.h"

namespace rts86::numeric_data {

// NUL-terminated texts of the overflow report.
constexpr uint16_t ERRNO_TEXT = numeric_layout::LIBRARY_DATA + 0x00;     // "errno="
constexpr uint16_t OVERFLOW_TEXT = numeric_layout::LIBRARY_DATA + 0x07;  // "  *Overflow*"
constexpr char ERRNO_BYTES[] = "errno=";
constexpr char OVERFLOW_BYTES[] = "  *Overflow*";

// The scaling constants of the value text, DOUBLE patterns, one 8-byte slot each.
constexpr uint64_t MILLION = 0x412E848000000000;    // 1,000,000
constexpr uint64_t MILLIONTH = 0x3EB0C6F7A0B5ED8D;  // the double nearest to 10^-6
constexpr uint64_t TEN = 0x4024000000000000;
constexpr uint64_t TENTH = 0x3FB999999999999A;  // the double nearest to 0.1
constexpr uint64_t ONE = 0x3FF0000000000000;
// 1.0 to 9.0, the digit values subtracted in the digit loop; ONE is the first of them.
constexpr uint64_t DIGIT_VALUES[9] = {
    0x3FF0000000000000, 0x4000000000000000, 0x4008000000000000,
    0x4010000000000000, 0x4014000000000000, 0x4018000000000000,
    0x401C000000000000, 0x4020000000000000, 0x4022000000000000,
};

constexpr uint16_t SCALING_CONSTANTS = numeric_layout::LIBRARY_DATA + 0x16;
constexpr uint16_t MILLION_SLOT = SCALING_CONSTANTS + 0x00;
constexpr uint16_t MILLIONTH_SLOT = SCALING_CONSTANTS + 0x08;
constexpr uint16_t TEN_SLOT = SCALING_CONSTANTS + 0x10;
constexpr uint16_t TENTH_SLOT = SCALING_CONSTANTS + 0x18;
constexpr uint16_t DIGIT_VALUE_SLOTS = SCALING_CONSTANTS + 0x20;  // 1.0 (ONE) to 9.0
constexpr uint16_t LIBRARY_DATA_END = DIGIT_VALUE_SLOTS + 9 * 8;

static_assert(OVERFLOW_TEXT == ERRNO_TEXT + sizeof ERRNO_BYTES);
static_assert(SCALING_CONSTANTS >= OVERFLOW_TEXT + sizeof OVERFLOW_BYTES);
static_assert(LIBRARY_DATA_END <= layout::NUMERIC_REGION_END);

}  // namespace rts86::numeric_data
