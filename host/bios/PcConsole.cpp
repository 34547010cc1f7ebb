#include "host/bios/PcConsole.h"

#include <utility>

namespace rts86::host {
namespace {

uint8_t characterOf(uint16_t word) {
  return static_cast<uint8_t>(word);
}
uint8_t scanOf(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}

}  // namespace

std::optional<uint8_t> Pc::Console::readKey() {
  if (pendingScan_) return std::exchange(pendingScan_, std::nullopt);
  pc_.refreshDisplay();
  const auto word = pc_.keyboard().wait();
  if (!word) return std::nullopt;
  if (characterOf(*word) == 0) pendingScan_ = scanOf(*word);
  return characterOf(*word);
}

std::optional<uint8_t> Pc::Console::peekKey() {
  if (pendingScan_) return pendingScan_;
  const auto word = pc_.keyboard().peek();
  if (!word) return std::nullopt;
  return characterOf(*word);
}

void Pc::Console::dropKey() {
  if (pendingScan_) {
    pendingScan_.reset();
    return;
  }
  const auto word = pc_.keyboard().peek();
  if (!word) return;
  pc_.keyboard().drop();
  if (characterOf(*word) == 0) pendingScan_ = scanOf(*word);
}

}  // namespace rts86::host
