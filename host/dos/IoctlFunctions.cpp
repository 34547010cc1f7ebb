// IOCTL (44h): the device information of handles, their status, and what DOS tells of
// its drives.

#include "host/dos/DosAnswer.h"
#include "host/dos/DosFunctions.h"
#include "host/dos/FileAccess.h"
#include "host/dos/FileIo.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint8_t READY = 0xFF;
constexpr uint8_t NOT_READY = 0x00;
constexpr uint16_t FIXED_MEDIUM = 1;
constexpr uint8_t DEFAULT_DRIVE = 0;

bool inputReady(Kernel& kernel, OpenFile& file) {
  switch (file.kind) {
    case FileKind::console:
      kernel.console().flush();
      return kernel.console().peekKey().has_value();
    case FileKind::disk:
    case FileKind::hostInput:
      return nextInputByte(kernel, file, false).has_value();
    case FileKind::clock:
      return true;
    case FileKind::nul:
    case FileKind::hostOutput:
      break;
  }
  return false;
}

DosOutcome deviceInformation(Kernel& kernel, Registers& regs) {
  const auto file = fileOfCurrentHandle(kernel, regs.bx());
  if (!file) return failWith(regs, DosError::invalidHandle);
  regs.dx() = file->file->deviceInfo;
  return succeedWith(regs, regs.dx());
}

DosOutcome setDeviceInformation(Kernel& kernel, Registers& regs) {
  const auto file = fileOfCurrentHandle(kernel, regs.bx());
  if (!file) return failWith(regs, DosError::invalidHandle);
  OpenFile& open = *file->file;
  if (!open.isDevice() || dh(regs) != 0) return failWith(regs, DosError::invalidFunction);
  // Only raw mode may change.
  open.deviceInfo =
      static_cast<uint16_t>((open.deviceInfo & ~device_info::RAW) | (regs.dx() & device_info::RAW));
  return succeedWith(regs, open.deviceInfo);
}

DosOutcome inputStatusOf(Kernel& kernel, Registers& regs) {
  const auto file = fileOfCurrentHandle(kernel, regs.bx());
  if (!file) return failWith(regs, DosError::invalidHandle);
  return succeedWith(regs, inputReady(kernel, *file->file) ? READY : NOT_READY);
}

DosOutcome outputStatusOf(Kernel& kernel, Registers& regs) {
  const auto file = fileOfCurrentHandle(kernel, regs.bx());
  if (!file) return failWith(regs, DosError::invalidHandle);
  return succeedWith(regs, file->file->kind == FileKind::hostInput ? NOT_READY : READY);
}

std::optional<uint8_t> driveOfBl(Kernel& kernel, uint8_t number) {
  const uint8_t index = number == DEFAULT_DRIVE ? kernel.drives().current() : number - 1;
  if (kernel.drives().drive(index) == nullptr) return std::nullopt;
  return index;
}

DosOutcome removableMedium(Kernel& kernel, Registers& regs) {
  if (!driveOfBl(kernel, bl(regs))) return failWith(regs, DosError::invalidDrive);
  return succeedWith(regs, FIXED_MEDIUM);
}

DosOutcome remoteDrive(Kernel& kernel, Registers& regs) {
  if (!driveOfBl(kernel, bl(regs))) return failWith(regs, DosError::invalidDrive);
  regs.dx() = 0;  // a local drive
  return succeedWith(regs, regs.ax());
}

DosOutcome remoteHandle(Kernel& kernel, Registers& regs) {
  if (!fileOfCurrentHandle(kernel, regs.bx())) return failWith(regs, DosError::invalidHandle);
  regs.dx() = 0;  // local
  return succeedWith(regs, regs.ax());
}

DosOutcome logicalDriveMap(Kernel& kernel, Registers& regs) {
  if (!driveOfBl(kernel, bl(regs))) return failWith(regs, DosError::invalidDrive);
  setAl(regs, 0);  // one letter for each drive
  return succeeded(regs);
}

using IoctlFunction = DosOutcome (*)(Kernel&, Registers&);
constexpr std::pair<uint8_t, IoctlFunction> IOCTL_FUNCTIONS[] = {
    {0x00, deviceInformation}, {0x01, setDeviceInformation}, {0x06, inputStatusOf},
    {0x07, outputStatusOf},    {0x08, removableMedium},      {0x09, remoteDrive},
    {0x0A, remoteHandle},      {0x0E, logicalDriveMap},
};

}  // namespace

DosOutcome ioctl(Kernel& kernel, Registers& regs) {
  for (const auto& [number, function] : IOCTL_FUNCTIONS) {
    if (number == al(regs)) return function(kernel, regs);
  }
  return failWith(regs, DosError::invalidFunction);
}

}  // namespace rts86::host
