#pragma once
// The console as the programs reach it: everything passes on to the machine's console,
// and the bytes written count as work. Once a slice's worth of bytes has been written,
// the CPU is asked to end its slice after the call that wrote them, so that DOS calls
// writing long texts (09h with no '$' in the segment writes 64 KiB) cannot keep the run
// loop from its look at the output and the stop keys for long.

#include <cstdint>

#include "host/console/ConsoleDevice.h"
#include "host/cpu/Cpu.h"

namespace rts86::host {

class PacedConsole final : public ConsoleDevice {
 public:
  static constexpr uint32_t SLICE_BYTES = 16 * 1024;

  // Both must outlive it.
  PacedConsole(ConsoleDevice& console, Cpu& cpu) : console_(console), cpu_(cpu) {}

  // A slice begins: its bytes are counted from none.
  void beginSlice() { written_ = 0; }

  void write(uint8_t byte) override {
    console_.write(byte);
    if (++written_ == SLICE_BYTES) cpu_.requestStop();
  }
  void flush() override { console_.flush(); }
  std::optional<uint8_t> readKey() override { return console_.readKey(); }
  std::optional<uint8_t> peekKey() override { return console_.peekKey(); }
  void dropKey() override { console_.dropKey(); }
  bool stopRequested() const override { return console_.stopRequested(); }
  std::optional<std::string> outputError() const override { return console_.outputError(); }

 private:
  ConsoleDevice& console_;
  Cpu& cpu_;
  uint32_t written_ = 0;
};

}  // namespace rts86::host
