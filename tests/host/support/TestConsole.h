#pragma once
// A console for the host's tests: keys typed (read when the program waits) and keys
// pressed (already waiting in the keyboard), every byte written recorded.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/console/ConsoleDevice.h"

namespace rts86::host::testing {

class TestConsole final : public ConsoleDevice {
 public:
  // Keys read, in order, whenever the program waits for one.
  void type(std::string_view keys) { typed_.insert(typed_.end(), keys.begin(), keys.end()); }
  // Keys waiting in the keyboard now: a poll sees them, and a wait takes them first.
  void press(std::string_view keys) { pressed_.insert(pressed_.end(), keys.begin(), keys.end()); }
  void requestStop() { stopRequested_ = true; }
  // From now on the output cannot be written, for `why`.
  void failOutput(std::string why) { outputError_ = std::move(why); }

  void write(uint8_t byte) override { output_.push_back(static_cast<char>(byte)); }
  void flush() override { ++flushes_; }
  std::optional<uint8_t> readKey() override {
    std::deque<char>& from = pressed_.empty() ? typed_ : pressed_;
    if (from.empty()) return std::nullopt;
    const auto key = static_cast<uint8_t>(from.front());
    from.pop_front();
    return key;
  }
  std::optional<uint8_t> peekKey() override {
    if (pressed_.empty()) return std::nullopt;
    return static_cast<uint8_t>(pressed_.front());
  }
  void dropKey() override {
    if (!pressed_.empty()) pressed_.pop_front();
  }
  bool stopRequested() const override { return stopRequested_; }
  std::optional<std::string> outputError() const override { return outputError_; }

  const std::string& output() const { return output_; }
  std::string takeOutput() { return std::exchange(output_, {}); }
  size_t keysLeft() const { return typed_.size() + pressed_.size(); }
  int flushes() const { return flushes_; }

 private:
  std::deque<char> typed_;
  std::deque<char> pressed_;
  std::string output_;
  bool stopRequested_ = false;
  std::optional<std::string> outputError_;
  int flushes_ = 0;
};

}  // namespace rts86::host::testing
