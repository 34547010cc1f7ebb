#include "tests/support/ScriptedDos.h"

namespace rts86::testing {

std::optional<uint8_t> ScriptedDos::readKeyWithEcho() {
  if (typed_.empty()) {
    ranOutOfKeys_ = true;
    return std::nullopt;
  }
  const uint8_t key = typed_.front();
  typed_.pop_front();
  output_.push_back(static_cast<char>(key));
  return key;
}

std::optional<uint8_t> ScriptedDos::pollKey() {
  ++polls_;
  if (pressed_.empty()) return std::nullopt;
  const uint8_t key = pressed_.front();
  pressed_.pop_front();
  return key;
}

void ScriptedDos::writeDollarText(uint16_t segment, uint16_t offset) {
  for (uint32_t n = 0; n < 0x10000; ++n) {
    const uint8_t c = memory_.read8(segment, static_cast<uint16_t>(offset + n));
    if (c == '$') return;
    output_.push_back(static_cast<char>(c));
  }
}

void ScriptedDos::keepResident(uint16_t pspSegment, uint16_t bytes) {
  keptPsp_ = pspSegment;
  keptBytes_ = bytes;
}

}  // namespace rts86::testing
