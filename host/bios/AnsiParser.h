#pragma once
// Splits a program's output into characters and escape sequences (ECMA-48 in brief):
// ESC [ params final (a control sequence), ESC and an intermediate or final byte, and the
// strings that ESC ], P, X, ^ and _ open, ended by BEL or ESC \. CAN and SUB cancel a
// sequence.

#include <cstdint>
#include <string>
#include <vector>

namespace rts86::host {

class AnsiParser {
 public:
  enum class Event : uint8_t {
    none,             // the byte is part of a sequence still open
    character,        // the byte is a character or a control code
    controlSequence,  // a control sequence ended: see marker(), parameters(), final()
    otherSequence,    // another escape sequence or string ended
    cancelled,        // CAN or SUB ended an open sequence (the byte is dropped)
  };

  Event feed(uint8_t byte);
  bool open() const { return state_ != State::ground; }

  // The sequence that just ended, every byte of it.
  const std::string& sequence() const { return raw_; }
  // A control sequence's private marker ('?', '=', '>', '<'; 0 for none), its numeric
  // parameters (a missing one is -1) and its final byte. intermediates(): any bytes
  // 20h-2Fh before the final.
  char marker() const { return marker_; }
  const std::vector<int>& parameters() const { return parameters_; }
  char final() const { return final_; }
  bool intermediates() const { return intermediates_; }
  // The n-th parameter, or `otherwise` when missing or 0 where 0 means the default.
  int parameter(size_t n, int otherwise) const;

 private:
  enum class State : uint8_t { ground, escape, controlSequence, string, stringEscape };
  void beginControlSequence();

  State state_ = State::ground;
  std::string raw_;
  char marker_ = 0;
  char final_ = 0;
  bool intermediates_ = false;
  std::vector<int> parameters_;
};

}  // namespace rts86::host
