#pragma once
// Plays a key script as a person types it: a typed key is there only for a read that
// waits; a key pressed while running waits in the keyboard, for polls to see, once every
// key before it has been read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "host/console/KeyNotation.h"

namespace rts86::host {

class ScriptedKeys {
 public:
  explicit ScriptedKeys(KeyScript keys) : keys_(std::move(keys)) {}

  bool usedUp() const { return next_ == keys_.size(); }
  size_t left() const { return keys_.size() - next_; }

  // The next key of the script, typed or pressed; nullopt once the script is used up.
  std::optional<uint8_t> read();
  // The next key if it was pressed while running (it stays); nullopt for a typed key.
  std::optional<uint8_t> peek() const;
  // Takes the key that peek showed; does nothing when peek showed none.
  void drop();

 private:
  KeyScript keys_;
  size_t next_ = 0;
};

}  // namespace rts86::host
