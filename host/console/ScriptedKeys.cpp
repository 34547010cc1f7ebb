#include "host/console/ScriptedKeys.h"

namespace rts86::host {

std::optional<uint8_t> ScriptedKeys::read() {
  if (usedUp()) return std::nullopt;
  return keys_[next_++].byte;
}

std::optional<uint8_t> ScriptedKeys::peek() const {
  if (usedUp() || !keys_[next_].pressed) return std::nullopt;
  return keys_[next_].byte;
}

void ScriptedKeys::drop() {
  if (peek()) ++next_;
}

}  // namespace rts86::host
