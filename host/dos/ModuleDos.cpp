#include "host/dos/ModuleDos.h"

namespace rts86::host {

std::optional<uint8_t> ModuleDos::readKeyWithEcho() {
  const auto key = kernel_.waitForKey();
  if (!key) return std::nullopt;
  if (*key == KEY_BREAK) {
    kernel_.writeText("^C\r\n");
    kernel_.endProcess(EndCause::ctrlBreak, 0);
    return std::nullopt;
  }
  kernel_.write(*key);
  return key;
}

}  // namespace rts86::host
