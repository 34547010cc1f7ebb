#pragma once
// DOS as the module sees it: the few interrupt 21h functions and interrupt 27h that
// the module calls. The host implements it on its DOS kernel; the tests script it.

#include <cstdint>
#include <optional>

namespace rts86 {

class Dos {
 public:
  virtual ~Dos() = default;

  // Function 01h: waits for one key and echoes it. An extended key reads as 0, its scan
  // code on the next call. nullopt: the program was ended while it waited (Ctrl-C's
  // default handling, or the console's input is over); the caller leaves with
  // Leave::ended and touches nothing more.
  virtual std::optional<uint8_t> readKeyWithEcho() = 0;

  // Function 02h: writes one character.
  virtual void writeChar(uint8_t c) = 0;

  // Function 06h with DL = FFh: takes a waiting key without echo, or nullopt if none.
  virtual std::optional<uint8_t> pollKey() = 0;

  // Function 09h: writes the text at segment:offset up to, not including, the first '$'.
  virtual void writeDollarText(uint16_t segment, uint16_t offset) = 0;

  // Function 4Ch: ends the running program with an exit status.
  virtual void terminate(uint8_t status) = 0;

  // Interrupt 27h: ends the program whose prefix is at pspSegment, keeping `bytes`
  // bytes of its memory, counted from the prefix (DOS keeps whole paragraphs).
  virtual void keepResident(uint16_t pspSegment, uint16_t bytes) = 0;

  // Told after the debugger has printed a location line: the ProcedureRecord it shows
  // (its code segment and anchor) and the return offset it looked up there. The host may
  // add to the console after the line; by default nothing happens. Nothing of the
  // module's state depends on it.
  virtual void locationShown(uint16_t /*segment*/, uint16_t /*anchor*/, uint16_t /*returnOffset*/) {
  }
};

}  // namespace rts86
