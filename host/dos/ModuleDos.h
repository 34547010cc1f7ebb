#pragma once
// DOS as the resident module calls it, on our kernel: the same console, the same
// processes, the same Ctrl-C as the program's own DOS calls.

#include <cstdint>
#include <optional>

#include "host/dos/Kernel.h"
#include "resident/Dos.h"

namespace rts86::host {

class ModuleDos final : public Dos {
 public:
  explicit ModuleDos(Kernel& kernel) : kernel_(kernel) {}

  // A Ctrl-C ends the program as the default interrupt 23h handling does (the module's
  // own exit path is not taken); no more keys ends it too. Both return nullopt.
  std::optional<uint8_t> readKeyWithEcho() override;
  void writeChar(uint8_t c) override { kernel_.write(c); }
  std::optional<uint8_t> pollKey() override { return kernel_.pollKey(); }
  void writeDollarText(uint16_t segment, uint16_t offset) override {
    kernel_.writeDollarText(segment, offset);
  }
  void terminate(uint8_t status) override { kernel_.endProcess(EndCause::exit, status); }
  // Interrupt 27h's rounding: (bytes + 15) / 16 paragraphs.
  void keepResident(uint16_t pspSegment, uint16_t bytes) override {
    kernel_.keepResident(pspSegment, (uint32_t{bytes} + 15) / 16);
  }

 private:
  Kernel& kernel_;
};

}  // namespace rts86::host
