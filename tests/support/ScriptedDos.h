#pragma once
// A DOS for tests: keys are typed from a script, each when the module waits for one;
// keys "pressed while running" are what the keyboard poll sees. Every console byte is
// recorded, and so are the end of a program and the memory kept resident.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "machine/AddressSpace.h"
#include "resident/Dos.h"

namespace rts86::testing {

class ScriptedDos : public Dos {
 public:
  explicit ScriptedDos(AddressSpace& memory) : memory_(memory) {}

  // Keys typed when the module waits for one (function 01h), in order.
  void type(std::string_view keys) { typed_.insert(typed_.end(), keys.begin(), keys.end()); }
  // A key waiting in the keyboard for the next poll (function 06h).
  void press(uint8_t key) { pressed_.push_back(key); }

  std::optional<uint8_t> readKeyWithEcho() override;
  void writeChar(uint8_t c) override { output_.push_back(static_cast<char>(c)); }
  std::optional<uint8_t> pollKey() override;
  void writeDollarText(uint16_t segment, uint16_t offset) override;
  void terminate(uint8_t status) override { exitStatus_ = status; }
  void keepResident(uint16_t pspSegment, uint16_t bytes) override;

  // Everything written so far; takeOutput also clears it.
  const std::string& output() const { return output_; }
  std::string takeOutput() { return std::exchange(output_, {}); }
  std::optional<uint8_t> exitStatus() const { return exitStatus_; }
  void clearExit() { exitStatus_.reset(); }
  std::optional<uint16_t> keptBytes() const { return keptBytes_; }
  std::optional<uint16_t> keptPsp() const { return keptPsp_; }
  size_t keysLeft() const { return typed_.size(); }
  bool ranOutOfKeys() const { return ranOutOfKeys_; }
  int polls() const { return polls_; }

 private:
  AddressSpace& memory_;
  std::deque<uint8_t> typed_;
  std::deque<uint8_t> pressed_;
  std::string output_;
  std::optional<uint8_t> exitStatus_;
  std::optional<uint16_t> keptBytes_;
  std::optional<uint16_t> keptPsp_;
  bool ranOutOfKeys_ = false;
  int polls_ = 0;
};

}  // namespace rts86::testing
