#include "debugger/ValueViews.h"

#include <algorithm>
#include <optional>

#include "arith/Double.h"
#include "arith/FormattedOutput.h"
#include "debugger/DebugTables.h"
#include "debugger/DebuggerLayout.h"
#include "debugger/TextHelpers.h"
#include "resident/ResidentLayout.h"

namespace rts86 {
namespace {

namespace dl = debugger_layout;

constexpr uint16_t VALUE_TEXT = dl::VARIABLE_LINE + dl::VARIABLE_VALUE_COLUMN;
constexpr uint16_t RAW_WORD_WIDTH = 6;  // formatHex and a blank
// The words that fit the value text with its '$'.
constexpr uint16_t RAW_WORD_LIMIT = (dl::VARIABLE_VALUE_AREA - 1) / RAW_WORD_WIDTH;
constexpr uint16_t OPERAND_BYTES = 8;
constexpr uint16_t SAVED_SS = layout::OPERAND_BUFFER + 4;  // word 2
constexpr uint16_t SAVED_SP = layout::OPERAND_BUFFER + 6;  // word 3

struct FormattedArgument {
  uint16_t format;
  uint64_t bits;
};

uint16_t operandWord(const Resident& r, uint16_t index) {
  return r.data16(static_cast<uint16_t>(layout::OPERAND_BUFFER + 2 * index));
}

uint64_t operandBits(const Resident& r, uint16_t words) {
  uint64_t bits = 0;
  for (uint16_t i = 0; i < words; ++i) bits |= uint64_t{operandWord(r, i)} << (16 * i);
  return bits;
}

std::optional<FormattedArgument> formattedArgument(const Resident& r, uint8_t typeCode,
                                                   uint16_t length) {
  if (typeCode == TYPE_REAL) {
    const auto real = static_cast<uint32_t>(operandBits(r, 2));
    return FormattedArgument{FORMAT_REAL, packDouble(doubleFromReal(real)).bits};
  }
  if (typeCode == TYPE_DOUBLE) {
    return FormattedArgument{FORMAT_DOUBLE, packDouble(readDouble(operandBits(r, 4))).bits};
  }
  if (typeCode != TYPE_INTEGER || length < 2) return std::nullopt;
  if (length == 2) return FormattedArgument{FORMAT_INTEGER, operandBits(r, 1)};
  return FormattedArgument{FORMAT_LONG, operandBits(r, 2)};
}

}  // namespace

void writeStringView(const Resident& r, ValueAddress value, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    r.setCode8(static_cast<uint16_t>(VALUE_TEXT + i),
               r.memory().read8(value.segment, static_cast<uint16_t>(value.offset + i)));
  }
  r.setCode8(static_cast<uint16_t>(VALUE_TEXT + length), '$');
}

void loadOperandBuffer(const Resident& r, ValueAddress value) {
  for (uint16_t i = 0; i < OPERAND_BYTES; ++i) {
    r.setData8(static_cast<uint16_t>(layout::OPERAND_BUFFER + i),
               r.memory().read8(value.segment, static_cast<uint16_t>(value.offset + i)));
  }
}

void writeRawView(const Resident& r, ValueAddress value, uint16_t length) {
  const AddressSpace& memory = r.memory();
  uint16_t column = VALUE_TEXT;
  const auto put = [&](uint16_t word) {
    HexText text = formatHex(word);
    writeCodeChars(r, column, text);
    r.setCode8(static_cast<uint16_t>(column + text.size()), ' ');
    column = static_cast<uint16_t>(column + RAW_WORD_WIDTH);
  };
  if (length < 2) {
    const auto first = static_cast<int8_t>(memory.read8(value.segment, value.offset));
    put(static_cast<uint16_t>(int16_t{first}));
  }
  const uint16_t words = std::min<uint16_t>(length / 2, RAW_WORD_LIMIT);
  for (uint16_t i = 0; i < words; ++i) {
    put(memory.read16(value.segment, static_cast<uint16_t>(value.offset + 2 * i)));
  }
  r.setCode8(column, '$');
}

void printFormattedView(const Resident& r, CallerContext& ctx, uint8_t typeCode, uint16_t length) {
  const std::optional<FormattedArgument> argument = formattedArgument(r, typeCode, length);
  if (!argument) return;
  // The value has been taken from operandBuffer; its upper words keep the client's stack.
  r.setData16(SAVED_SS, ctx.regs.ss());
  r.setData16(SAVED_SP, ctx.regs.sp());
  ctx.regs.ss() = r.dataSegment();
  ctx.regs.sp() = layout::RESIDENT_STACK_TOP;
  printFormatted(r, argument->format, argument->bits);
  ctx.regs.ss() = r.data16(SAVED_SS);
  ctx.regs.sp() = r.data16(SAVED_SP);
}

}  // namespace rts86
