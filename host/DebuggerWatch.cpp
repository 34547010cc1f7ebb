#include "host/DebuggerWatch.h"

#include <cstdio>

#include "debugger/DebugState.h"
#include "debugger/DebugTables.h"
#include "debugger/Location.h"
#include "errors/RuntimeError.h"
#include "host/ProcedureRecordCheck.h"
#include "resident/CoreTexts.h"
#include "resident/Resident.h"

namespace rts86::host {
namespace {

constexpr uint16_t ERROR_COUNT = static_cast<uint16_t>(RuntimeError::ERR_DOUBLE_OVERFLOW) + 1;

bool isErrorMessage(uint16_t offset) {
  return offset >= core_text::ERROR_MESSAGES &&
         offset < core_text::ERROR_MESSAGES + ERROR_COUNT * core_text::ERROR_MESSAGE_SLOT &&
         (offset - core_text::ERROR_MESSAGES) % core_text::ERROR_MESSAGE_SLOT == 0;
}

std::string dollarText(const AddressSpace& memory, uint16_t segment, uint16_t offset) {
  std::string text;
  for (uint16_t i = 0; i < core_text::ERROR_MESSAGE_SLOT; ++i) {
    const uint8_t c = memory.read8(segment, static_cast<uint16_t>(offset + i));
    if (c == '$') break;
    text += static_cast<char>(c);
  }
  return text;
}

std::string hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// "NAME at line N", or "NAME at offset XXXXh" for a procedure without a line table.
std::string locationText(const ProcedureRecord& record, uint16_t returnOffset) {
  const std::string name = printableName(record.name());
  if (!record.hasLineTable()) return name + " at offset " + hex4(returnOffset) + "h";
  return name + " at line " + std::to_string(lineOf(record, returnOffset));
}

}  // namespace

void DebuggerWatch::beginProgram(std::string programName) {
  programName_ = std::move(programName);
  lastBanner_.reset();
  unanswered_.reset();
  badRecordReported_ = false;
}

std::optional<uint8_t> DebuggerWatch::readKeyWithEcho() {
  const std::optional<uint8_t> key = dos_.readKeyWithEcho();
  if (key || !lastBanner_) return key;
  // The stop is still in error mode while its key read fails.
  const Resident resident{memory_, *this, lastBanner_->codeSegment};
  const DebugState state{resident};
  if (state.isErrorStop()) {
    const ProcedureRecord record{memory_, resident.returnTargetSegment(), state.stopRecord()};
    unanswered_ = "run-time error \"" + lastBanner_->text + "\" in " +
                  locationText(record, resident.returnTargetOffset());
  }
  return key;
}

void DebuggerWatch::writeDollarText(uint16_t segment, uint16_t offset) {
  if (isErrorMessage(offset)) lastBanner_ = Banner{segment, dollarText(memory_, segment, offset)};
  dos_.writeDollarText(segment, offset);
}

void DebuggerWatch::locationShown(uint16_t segment, uint16_t anchor, uint16_t returnOffset) {
  const ProcedureRecord record{memory_, segment, anchor};
  if (const auto fault = recordFault(record)) {
    if (!badRecordReported_) {
      badRecordReported_ = true;
      console_.flush();
      diagnostics_ << "rts86: " << programName_ << ": the location " << hex4(segment) << ':'
                   << hex4(returnOffset) << " has no procedure record at BX=" << hex4(anchor)
                   << "h: " << *fault << " (is BX the procedure's anchor there?)\n"
                   << std::flush;
    }
    return;
  }
  if (sourceLines_.empty() || !record.hasLineTable()) return;
  const int16_t line = lineOf(record, returnOffset);
  if (line < 1 || static_cast<size_t>(line) > sourceLines_.size()) return;
  for (const char c : sourceLines_[static_cast<size_t>(line) - 1]) {
    dos_.writeChar(static_cast<uint8_t>(c));
  }
  dos_.writeChar('\r');
  dos_.writeChar('\n');
}

}  // namespace rts86::host
