#include "host/bios/AnsiParser.h"

#include <string_view>

namespace rts86::host {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t SUB = 0x1A;
constexpr std::string_view STRING_OPENERS = "]PX^_";
constexpr int MAX_PARAMETER = 9999;

}  // namespace

int AnsiParser::parameter(size_t n, int otherwise) const {
  if (n >= parameters_.size() || parameters_[n] <= 0) return otherwise;
  return parameters_[n];
}

void AnsiParser::beginControlSequence() {
  state_ = State::controlSequence;
  marker_ = 0;
  final_ = 0;
  intermediates_ = false;
  parameters_.clear();
}

AnsiParser::Event AnsiParser::feed(uint8_t byte) {
  if (state_ == State::ground) {
    if (byte != ESC) return Event::character;
    raw_.assign(1, static_cast<char>(ESC));
    state_ = State::escape;
    return Event::none;
  }
  if (byte == CAN || byte == SUB) {
    state_ = State::ground;
    return Event::cancelled;
  }
  raw_.push_back(static_cast<char>(byte));
  switch (state_) {
    case State::ground:
      break;
    case State::escape:
      if (byte == '[' && raw_.size() == 2) {
        beginControlSequence();
      } else if (raw_.size() == 2 &&
                 STRING_OPENERS.find(static_cast<char>(byte)) != std::string_view::npos) {
        state_ = State::string;
      } else if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::ground;
        return Event::otherSequence;
      }
      return Event::none;  // an intermediate: the final follows
    case State::controlSequence:
      if (byte >= '0' && byte <= '9') {
        if (parameters_.empty()) parameters_.push_back(-1);
        int& p = parameters_.back();
        p = p < 0 ? byte - '0' : (p >= MAX_PARAMETER ? p : p * 10 + (byte - '0'));
      } else if (byte == ';') {
        if (parameters_.empty()) parameters_.push_back(-1);
        parameters_.push_back(-1);
      } else if (byte >= 0x3C && byte <= 0x3F) {
        if (raw_.size() == 3) marker_ = static_cast<char>(byte);
      } else if (byte >= 0x20 && byte <= 0x2F) {
        intermediates_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        final_ = static_cast<char>(byte);
        state_ = State::ground;
        return Event::controlSequence;
      }
      return Event::none;
    case State::string:
      if (byte == BEL) {
        state_ = State::ground;
        return Event::otherSequence;
      }
      if (byte == ESC) state_ = State::stringEscape;
      return Event::none;
    case State::stringEscape:
      state_ = byte == '\\' ? State::ground : State::string;
      return state_ == State::ground ? Event::otherSequence : Event::none;
  }
  return Event::none;
}

}  // namespace rts86::host
