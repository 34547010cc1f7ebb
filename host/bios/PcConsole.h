#pragma once
// DOS's console as the PC gives it: output through the PC (the screen, the stream), keys
// through the BIOS keyboard buffer. A DOS key is a character, or 0 and then the scan
// code of an extended key.

#include <optional>

#include "host/bios/Pc.h"

namespace rts86::host {

class Pc::Console final : public ConsoleDevice {
 public:
  Console(Pc& pc, ConsoleDevice& inner) : pc_(pc), inner_(inner) {}

  void write(uint8_t byte) override { pc_.dosWrite(byte); }
  void flush() override {
    inner_.flush();
    pc_.refreshDisplayIfDue();
  }
  std::optional<uint8_t> readKey() override;
  std::optional<uint8_t> peekKey() override;
  void dropKey() override;
  bool stopRequested() const override { return inner_.stopRequested(); }
  std::optional<std::string> outputError() const override { return inner_.outputError(); }

 private:
  Pc& pc_;
  ConsoleDevice& inner_;
  std::optional<uint8_t> pendingScan_;  // the second half of an extended key
};

}  // namespace rts86::host
