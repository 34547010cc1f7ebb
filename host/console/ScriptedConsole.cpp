#include "host/console/ScriptedConsole.h"

#include <stdexcept>

namespace rts86::host {

namespace {

KeyScript parsedOrThrow(std::string_view notation) {
  ParsedKeys parsed = parseKeyScript(notation);
  if (!parsed.ok()) throw std::invalid_argument(parsed.error->message);
  return std::move(parsed.keys);
}

}  // namespace

ScriptedConsole::ScriptedConsole(std::string_view notation) : keys_(parsedOrThrow(notation)) {}

std::optional<uint8_t> ScriptedConsole::readKey() {
  if (stopRequested_) return std::nullopt;
  const std::optional<uint8_t> key = keys_.read();
  if (!key) ranOutOfKeys_ = true;
  return key;
}

}  // namespace rts86::host
