#pragma once
// A console for tests: keys from a script (typed and pressed as the notation says),
// output collected in a string, no terminal. Its input ends with the script.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "host/console/ConsoleDevice.h"
#include "host/console/KeyNotation.h"
#include "host/console/ScriptedKeys.h"

namespace rts86::host {

class ScriptedConsole final : public ConsoleDevice {
 public:
  explicit ScriptedConsole(KeyScript keys = {}) : keys_(std::move(keys)) {}
  // Keys in the --keys notation; a malformed script throws std::invalid_argument with
  // the parser's message (it is a fault of the test).
  explicit ScriptedConsole(std::string_view notation);

  void write(uint8_t byte) override { output_.push_back(static_cast<char>(byte)); }
  void flush() override { ++flushes_; }
  std::optional<uint8_t> readKey() override;
  std::optional<uint8_t> peekKey() override { return keys_.peek(); }
  void dropKey() override { keys_.drop(); }
  bool stopRequested() const override { return stopRequested_; }

  // Everything written so far; takeOutput also clears it.
  const std::string& output() const { return output_; }
  std::string takeOutput() { return std::exchange(output_, {}); }
  size_t keysLeft() const { return keys_.left(); }
  // readKey was called with the script used up.
  bool ranOutOfKeys() const { return ranOutOfKeys_; }
  int flushes() const { return flushes_; }
  // As the user's stop keys on a terminal would; readKey then returns nullopt.
  void requestStop() { stopRequested_ = true; }

 private:
  ScriptedKeys keys_;
  std::string output_;
  int flushes_ = 0;
  bool ranOutOfKeys_ = false;
  bool stopRequested_ = false;
};

}  // namespace rts86::host
