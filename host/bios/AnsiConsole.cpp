#include "host/bios/AnsiConsole.h"

#include <algorithm>

namespace rts86::host {
namespace {

constexpr uint8_t ANSI_TO_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t BOLD = 0x08;
constexpr uint8_t BLINK = 0x80;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t TAB_WIDTH = 8;

uint8_t clampRow(int row) {
  return static_cast<uint8_t>(std::clamp(row, 0, TextScreen::ROWS - 1));
}
uint8_t clampColumn(int column) {
  return static_cast<uint8_t>(std::clamp(column, 0, TextScreen::COLUMNS - 1));
}

}  // namespace

void AnsiConsole::reset() {
  attribute_.reset();
  saved_ = {};
}

AnsiConsole::Effect AnsiConsole::write(uint8_t byte) {
  Effect effect;
  switch (parser_.feed(byte)) {
    case AnsiParser::Event::character:
      if (byte == TAB) {
        // DOS's console expands a tab to the next multiple of 8 columns.
        const uint8_t page = screen_.activePage();
        do {
          screen_.teletype(page, ' ', attribute_);
        } while (screen_.cursor(page).column % TAB_WIDTH != 0);
        break;
      }
      effect.bell = screen_.teletype(screen_.activePage(), byte, attribute_);
      break;
    case AnsiParser::Event::controlSequence:
      apply(effect);
      break;
    case AnsiParser::Event::none:
    case AnsiParser::Event::otherSequence:
    case AnsiParser::Event::cancelled:
      break;
  }
  return effect;
}

void AnsiConsole::setAttributes() {
  uint8_t a = attribute_.value_or(TextScreen::NORMAL_ATTRIBUTE);
  const auto& params = parser_.parameters();
  if (params.empty()) a = TextScreen::NORMAL_ATTRIBUTE;
  for (const int p : params) {
    if (p <= 0) {
      a = TextScreen::NORMAL_ATTRIBUTE;
    } else if (p == 1) {
      a |= BOLD;
    } else if (p == 5) {
      a |= BLINK;
    } else if (p == 7) {
      a = static_cast<uint8_t>((a & 0x88) | (a & 0x07) << 4 | (a & 0x70) >> 4);
    } else if (p == 8) {
      a = static_cast<uint8_t>((a & 0xF0) | ((a >> 4) & 0x07));
    } else if (p >= 30 && p <= 37) {
      a = static_cast<uint8_t>((a & 0xF8) | ANSI_TO_PC[p - 30]);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<uint8_t>((a & 0x8F) | ANSI_TO_PC[p - 40] << 4);
    }
  }
  attribute_ = a;
}

void AnsiConsole::apply(Effect& effect) {
  if (parser_.intermediates()) return;
  const uint8_t page = screen_.activePage();
  const CursorPosition at = screen_.cursor(page);
  const char marker = parser_.marker();
  if (marker == '=' || marker == '?') {
    // Screen modes: the text modes are taken; 7 (line wrap) is always on here.
    const int mode = parser_.parameter(0, 0);
    if (parser_.final() == 'h' && marker == '=' && mode >= 0 && mode <= 3) {
      effect.mode = static_cast<uint8_t>(mode);
    }
    return;
  }
  if (marker != 0) return;
  const uint8_t fill = attribute_.value_or(TextScreen::NORMAL_ATTRIBUTE);
  switch (parser_.final()) {
    case 'H':
    case 'f':
      screen_.setCursor(
          page, {clampRow(parser_.parameter(0, 1) - 1), clampColumn(parser_.parameter(1, 1) - 1)});
      break;
    case 'A':
      screen_.setCursor(page, {clampRow(at.row - parser_.parameter(0, 1)), at.column});
      break;
    case 'B':
      screen_.setCursor(page, {clampRow(at.row + parser_.parameter(0, 1)), at.column});
      break;
    case 'C':
      screen_.setCursor(page, {at.row, clampColumn(at.column + parser_.parameter(0, 1))});
      break;
    case 'D':
      screen_.setCursor(page, {at.row, clampColumn(at.column - parser_.parameter(0, 1))});
      break;
    case 's':
      saved_ = at;
      break;
    case 'u':
      screen_.setCursor(page, saved_);
      break;
    case 'J':
      if (parser_.parameter(0, 0) != 2) break;
      screen_.scrollUp(page, Window{}, 0, fill);
      screen_.setCursor(page, {});
      break;
    case 'K':
      screen_.scrollUp(page, Window{at.row, at.column, at.row, TextScreen::COLUMNS - 1}, 0, fill);
      break;
    case 'm':
      setAttributes();
      break;
    default:
      break;
  }
}

}  // namespace rts86::host
