// Interrupt 21h's console functions: single keys, characters, '$' texts, buffered lines.

#include <algorithm>
#include <iterator>
#include <string>

#include "host/dos/ConsoleLine.h"
#include "host/dos/DosFunctions.h"
#include "host/dos/FileIo.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint8_t DIRECT_INPUT = 0xFF;
constexpr uint8_t KEY_WAITING = 0xFF;
constexpr uint8_t CR = 0x0D;
// The input functions 0Ch runs after its flush; with any other AL it only flushes.
constexpr uint8_t INPUTS_AFTER_FLUSH[] = {0x01, 0x06, 0x07, 0x08, 0x0A};

}  // namespace

DosOutcome readKeyWithEcho(Kernel& kernel, Registers& regs) {
  const auto key = kernel.waitForKey();
  if (!key) return DosOutcome::ended;
  if (*key == KEY_BREAK) return DosOutcome::ctrlBreak;
  kernel.write(*key);
  setAl(regs, *key);
  return DosOutcome::resume;
}

DosOutcome writeCharacter(Kernel& kernel, Registers& regs) {
  if (kernel.takeWaitingBreak()) return DosOutcome::ctrlBreak;
  kernel.write(dl(regs));
  setAl(regs, dl(regs));
  return DosOutcome::resume;
}

DosOutcome directConsole(Kernel& kernel, Registers& regs) {
  if (dl(regs) != DIRECT_INPUT) {
    kernel.write(dl(regs));
    setAl(regs, dl(regs));
    return DosOutcome::resume;
  }
  const auto key = kernel.pollKey();
  setAl(regs, key.value_or(0));
  regs.set(flag::ZF, !key.has_value());
  return DosOutcome::resume;
}

DosOutcome readKeyRaw(Kernel& kernel, Registers& regs) {
  const auto key = kernel.waitForKey();
  if (!key) return DosOutcome::ended;
  setAl(regs, *key);
  return DosOutcome::resume;
}

DosOutcome readKeyNoEcho(Kernel& kernel, Registers& regs) {
  const auto key = kernel.waitForKey();
  if (!key) return DosOutcome::ended;
  if (*key == KEY_BREAK) return DosOutcome::ctrlBreak;
  setAl(regs, *key);
  return DosOutcome::resume;
}

DosOutcome writeDollarString(Kernel& kernel, Registers& regs) {
  if (kernel.takeWaitingBreak()) return DosOutcome::ctrlBreak;
  kernel.writeDollarText(regs.ds(), regs.dx());
  setAl(regs, '$');
  return DosOutcome::resume;
}

DosOutcome readBufferedLine(Kernel& kernel, Registers& regs) {
  AddressSpace& memory = kernel.memory();
  const uint16_t buffer = regs.dx();
  const uint8_t capacity = memory.read8(regs.ds(), buffer);
  if (capacity == 0) return DosOutcome::resume;
  // The buffer's text before the call, as long as its count byte says, is the template.
  std::string recallable;
  const uint8_t recalled =
      std::min<uint8_t>(memory.read8(regs.ds(), static_cast<uint16_t>(buffer + 1)),
                        static_cast<uint8_t>(capacity - 1));
  for (uint8_t i = 0; i < recalled; ++i) {
    recallable.push_back(
        static_cast<char>(memory.read8(regs.ds(), static_cast<uint16_t>(buffer + 2 + i))));
  }
  std::string line;
  const DosOutcome outcome = readConsoleLine(kernel, capacity, line, recallable);
  if (outcome != DosOutcome::resume) return outcome;
  memory.write8(regs.ds(), static_cast<uint16_t>(buffer + 1), static_cast<uint8_t>(line.size()));
  for (size_t i = 0; i < line.size(); ++i) {
    memory.write8(regs.ds(), static_cast<uint16_t>(buffer + 2 + i), static_cast<uint8_t>(line[i]));
  }
  memory.write8(regs.ds(), static_cast<uint16_t>(buffer + 2 + line.size()), CR);
  return DosOutcome::resume;
}

DosOutcome inputStatus(Kernel& kernel, Registers& regs) {
  if (kernel.takeWaitingBreak()) return DosOutcome::ctrlBreak;
  kernel.console().flush();
  OpenFile* input = redirectedInput(kernel);
  const bool waiting = input ? nextInputByte(kernel, *input, false).has_value()
                             : kernel.console().peekKey().has_value();
  setAl(regs, waiting ? KEY_WAITING : 0);
  return DosOutcome::resume;
}

DosOutcome flushThenRead(Kernel& kernel, Registers& regs) {
  kernel.dropTypedAhead();
  const uint8_t then = al(regs);
  if (std::find(std::begin(INPUTS_AFTER_FLUSH), std::end(INPUTS_AFTER_FLUSH), then) ==
      std::end(INPUTS_AFTER_FLUSH)) {
    setAl(regs, 0);
    return DosOutcome::resume;
  }
  return dosFunction(then)(kernel, regs);
}

}  // namespace rts86::host
