#include "host/dos/ProcessHandles.h"

#include <algorithm>

#include "host/dos/ProgramSegmentPrefix.h"

namespace rts86::host {
namespace {

constexpr uint16_t MAX_COUNTED = 0xFF;

struct TablePlace {
  uint16_t segment;
  uint16_t offset;
};

TablePlace tableOf(AddressSpace& memory, uint16_t psp) {
  return {memory.read16(psp, psp::HANDLE_TABLE + 2), memory.read16(psp, psp::HANDLE_TABLE)};
}

}  // namespace

uint16_t handleCount(Kernel& kernel, uint16_t psp) {
  return std::min(kernel.memory().read16(psp, psp::HANDLE_COUNT), MAX_COUNTED);
}

std::optional<uint8_t> fileOfHandle(Kernel& kernel, uint16_t psp, uint16_t handle) {
  // With no process (the machine's own calls) the standard handles are the standard files.
  if (psp == 0) {
    if (handle >= STANDARD_FILE_COUNT) return std::nullopt;
    return static_cast<uint8_t>(handle);
  }
  if (handle >= handleCount(kernel, psp)) return std::nullopt;
  const TablePlace table = tableOf(kernel.memory(), psp);
  const uint8_t file =
      kernel.memory().read8(table.segment, static_cast<uint16_t>(table.offset + handle));
  if (file == CLOSED_HANDLE || kernel.files().at(file) == nullptr) return std::nullopt;
  return file;
}

void setHandle(Kernel& kernel, uint16_t psp, uint16_t handle, uint8_t file) {
  const TablePlace table = tableOf(kernel.memory(), psp);
  kernel.memory().write8(table.segment, static_cast<uint16_t>(table.offset + handle), file);
}

std::optional<uint16_t> addHandle(Kernel& kernel, uint16_t psp, uint8_t file) {
  if (psp == 0) return std::nullopt;
  const TablePlace table = tableOf(kernel.memory(), psp);
  const uint16_t count = handleCount(kernel, psp);
  for (uint16_t h = 0; h < count; ++h) {
    const auto at = static_cast<uint16_t>(table.offset + h);
    if (kernel.memory().read8(table.segment, at) != CLOSED_HANDLE) continue;
    kernel.memory().write8(table.segment, at, file);
    return h;
  }
  return std::nullopt;
}

void inheritHandles(Kernel& kernel, uint16_t parentPsp, uint16_t childPsp) {
  for (uint16_t h = 0; h < PREFIX_HANDLES; ++h) {
    uint8_t given = CLOSED_HANDLE;
    if (const auto file = fileOfHandle(kernel, parentPsp, h)) {
      if ((kernel.files().at(*file)->mode & open_mode::NOT_INHERITED) == 0) {
        given = *file;
        kernel.files().retain(*file);
      }
    }
    kernel.memory().write8(childPsp, static_cast<uint16_t>(psp::HANDLES + h), given);
  }
  kernel.memory().write16(childPsp, psp::HANDLE_COUNT, PREFIX_HANDLES);
  kernel.memory().write16(childPsp, psp::HANDLE_TABLE, psp::HANDLES);
  kernel.memory().write16(childPsp, psp::HANDLE_TABLE + 2, childPsp);
}

void closeProcessHandles(Kernel& kernel, uint16_t psp) {
  // Files opened by FCB have no handle: they go with the process too.
  if (psp != 0) kernel.fcbFiles().closeOwnedBy(psp);
  const uint16_t count = handleCount(kernel, psp);
  for (uint16_t h = 0; h < count; ++h) {
    const auto file = fileOfHandle(kernel, psp, h);
    if (!file) continue;
    (void)kernel.files().release(*file);
    setHandle(kernel, psp, h, CLOSED_HANDLE);
  }
}

}  // namespace rts86::host
