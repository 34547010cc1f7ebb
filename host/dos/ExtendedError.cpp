// Function 59h: the extended error of the last call that failed, with the class of the
// error, the action DOS suggests and where it happened, as DOS classifies each code.

#include <array>

#include "host/dos/DosFunctions.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

namespace error_class {
constexpr uint8_t OUT_OF_RESOURCE = 0x01;
constexpr uint8_t AUTHORIZATION = 0x03;
constexpr uint8_t APPLICATION = 0x07;
constexpr uint8_t NOT_FOUND = 0x08;
constexpr uint8_t BAD_FORMAT = 0x09;
constexpr uint8_t ALREADY_EXISTS = 0x0C;
constexpr uint8_t UNKNOWN = 0x0D;
}  // namespace error_class

namespace action {
constexpr uint8_t REENTER_INPUT = 0x03;
constexpr uint8_t ABORT_AFTER_CLEANUP = 0x04;
constexpr uint8_t ABORT_AT_ONCE = 0x05;
}  // namespace action

namespace locus {
constexpr uint8_t UNKNOWN = 0x01;
constexpr uint8_t BLOCK_DEVICE = 0x02;
constexpr uint8_t MEMORY = 0x05;
}  // namespace locus

using namespace error_class;
using namespace action;

constexpr std::array<ExtendedError, 18> CLASSIFIED{{
    {DosError::invalidFunction, APPLICATION, ABORT_AFTER_CLEANUP, locus::UNKNOWN},
    {DosError::fileNotFound, NOT_FOUND, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::pathNotFound, NOT_FOUND, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::tooManyOpenFiles, OUT_OF_RESOURCE, ABORT_AFTER_CLEANUP, locus::UNKNOWN},
    {DosError::accessDenied, AUTHORIZATION, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::invalidHandle, APPLICATION, ABORT_AFTER_CLEANUP, locus::UNKNOWN},
    {DosError::arenaTrashed, APPLICATION, ABORT_AT_ONCE, locus::MEMORY},
    {DosError::insufficientMemory, OUT_OF_RESOURCE, ABORT_AFTER_CLEANUP, locus::MEMORY},
    {DosError::invalidBlock, APPLICATION, ABORT_AFTER_CLEANUP, locus::MEMORY},
    {DosError::badEnvironment, APPLICATION, ABORT_AFTER_CLEANUP, locus::MEMORY},
    {DosError::badFormat, BAD_FORMAT, REENTER_INPUT, locus::UNKNOWN},
    {DosError::invalidAccess, APPLICATION, ABORT_AFTER_CLEANUP, locus::UNKNOWN},
    {DosError::invalidData, BAD_FORMAT, ABORT_AFTER_CLEANUP, locus::UNKNOWN},
    {DosError::invalidDrive, NOT_FOUND, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::removeCurrentFolder, AUTHORIZATION, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::notSameDevice, UNKNOWN, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::noMoreFiles, NOT_FOUND, REENTER_INPUT, locus::BLOCK_DEVICE},
    {DosError::fileExists, ALREADY_EXISTS, REENTER_INPUT, locus::BLOCK_DEVICE},
}};

}  // namespace

ExtendedError extendedErrorOf(DosError code) {
  for (const ExtendedError& known : CLASSIFIED) {
    if (known.code == code) return known;
  }
  return ExtendedError{code, error_class::UNKNOWN, ABORT_AFTER_CLEANUP, locus::UNKNOWN};
}

DosOutcome extendedError(Kernel& kernel, Registers& regs) {
  const ExtendedError& last = kernel.system().lastError;
  regs.ax() = static_cast<uint16_t>(last.code);
  regs.bx() = makeWord(last.errorClass, last.action);
  setHigh(regs.cx(), last.locus);
  return DosOutcome::resume;
}

}  // namespace rts86::host
