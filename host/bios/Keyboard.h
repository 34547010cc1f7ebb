#pragma once
// The BIOS keyboard buffer in the data area: a ring of 16 words (scan code high,
// character low) at 0040:001Eh with its head and tail pointers, so that a program reading
// or flushing it directly sees what interrupt 16h sees. Keys come into it from the
// console when a program asks for one; DOS's console functions read through it as well,
// so a key is seen once whichever way it is read.

#include <cstdint>
#include <optional>

#include "host/console/ConsoleDevice.h"
#include "machine/AddressSpace.h"

namespace rts86::host {

class Keyboard {
 public:
  Keyboard(AddressSpace& memory, ConsoleDevice& keys) : memory_(memory), keys_(keys) {}

  // Empties the buffer and lays its pointers and the shift flags.
  void reset();

  // The BIOS word of a DOS key: a character with the scan code of the US keyboard's key
  // that types it (0 for the characters no key types), or an extended key's scan code
  // with character 0.
  static uint16_t wordOfCharacter(uint8_t character);
  static uint16_t wordOfExtended(uint8_t scanCode);

  // Stores a key at the tail; false when the buffer is full (15 keys).
  bool push(uint16_t word);
  bool full() const;
  // Takes the keys waiting at the console into the buffer while there is room, as the
  // keyboard's interrupt would, for programs that look at the buffer themselves. Keys
  // typed for a wait (a script's) stay for the wait.
  void takeWaitingKeys();
  // The key at the head, taking in the keys that wait at the console when it is empty.
  std::optional<uint16_t> peek();
  // Takes the key at the head, waiting at the console for one when the buffer is empty;
  // nullopt: no key will come.
  std::optional<uint16_t> wait();
  // Takes the key at the head if there is one.
  void drop();

  // Port 60h: the scan code of the last key that came in.
  uint8_t lastScanCode() const { return lastScanCode_; }

 private:
  std::optional<uint16_t> front() const;
  // Takes one DOS key (a character, or 0 and a scan code) from the console into the
  // buffer; `waiting`: wait for it. false when none came.
  bool takeFromConsole(bool waiting);

  AddressSpace& memory_;
  ConsoleDevice& keys_;
  uint8_t lastScanCode_ = 0;
};

}  // namespace rts86::host
