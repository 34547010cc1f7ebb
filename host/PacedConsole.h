#pragma once
// The pace of the run loop's slices in work besides instructions. The console the
// programs reach passes everything on to the machine's console and counts the bytes
// written; the kernel counts the bytes its file functions move. Once a slice's worth is
// done, the CPU is asked to end its slice after the call that did it, so that DOS calls
// moving long texts (09h with no '$' in the segment writes 64 KiB) cannot keep the run
// loop from its look at the output and the stop keys for long.

#include <cstdint>

#include "host/console/ConsoleDevice.h"
#include "host/cpu/Cpu.h"
#include "host/dos/WorkMeter.h"

namespace rts86::host {

class PacedConsole final : public ConsoleDevice, public WorkMeter {
 public:
  static constexpr uint32_t SLICE_BYTES = 16 * 1024;

  // Both must outlive it.
  PacedConsole(ConsoleDevice& console, Cpu& cpu) : console_(console), cpu_(cpu) {}

  // A slice begins: its work is counted from none.
  void beginSlice() { done_ = 0; }
  void charge(uint32_t bytes) override {
    const bool wasWithin = done_ < SLICE_BYTES;
    done_ += bytes;
    if (wasWithin && done_ >= SLICE_BYTES) cpu_.requestStop();
  }

  void write(uint8_t byte) override {
    console_.write(byte);
    charge(1);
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
  uint64_t done_ = 0;
};

}  // namespace rts86::host
