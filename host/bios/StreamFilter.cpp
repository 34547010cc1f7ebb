#include "host/bios/StreamFilter.h"

#include <string_view>

namespace rts86::host {
namespace {

constexpr uint8_t SO = 0x0E;
constexpr uint8_t SI = 0x0F;
constexpr std::string_view PASSED_FINALS = "ABCDHfJKmn";
constexpr std::string_view RESET_ATTRIBUTES = "\x1b[0m";

}  // namespace

void StreamFilter::filter(uint8_t byte, std::string& out) {
  switch (parser_.feed(byte)) {
    case AnsiParser::Event::character:
      if (byte != SO && byte != SI) out.push_back(static_cast<char>(byte));
      return;
    case AnsiParser::Event::controlSequence:
      passControlSequence(out);
      return;
    case AnsiParser::Event::none:
    case AnsiParser::Event::otherSequence:
    case AnsiParser::Event::cancelled:
      return;
  }
}

void StreamFilter::passControlSequence(std::string& out) {
  if (parser_.marker() != 0 || parser_.intermediates()) return;
  const char final = parser_.final();
  if (final == 's') {
    out +=
        "\x1b"
        "7";
  } else if (final == 'u') {
    out +=
        "\x1b"
        "8";
  } else if (final == 'J' && parser_.parameter(0, 0) == 2) {
    out += "\x1b[2J\x1b[H";
  } else if (PASSED_FINALS.find(final) != std::string_view::npos) {
    if (final == 'm') attributesSet_ = true;
    out += parser_.sequence();
  }
}

std::string StreamFilter::finish() {
  std::string out;
  if (attributesSet_) out += RESET_ATTRIBUTES;
  attributesSet_ = false;
  return out;
}

}  // namespace rts86::host
