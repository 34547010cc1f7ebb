#pragma once
// The console of a benchmark's run: it writes nothing and has no keys.

#include <cstdint>
#include <optional>

#include "host/console/ConsoleDevice.h"

namespace rts86::host {

class SilentConsole final : public ConsoleDevice {
 public:
  void write(uint8_t) override {}
  void flush() override {}
  std::optional<uint8_t> readKey() override { return std::nullopt; }
  std::optional<uint8_t> peekKey() override { return std::nullopt; }
  void dropKey() override {}
  bool stopRequested() const override { return false; }
};

}  // namespace rts86::host
