// Function 4Bh: loading and running a child program (AL = 00h), or loading an overlay
// (AL = 03h). The child runs on the same CPU: the parent's registers wait on its stack,
// and the child's end brings them back (Kernel::endProcess, Kernel::resumeParent).

#include <string>

#include "host/dos/DosFunctions.h"
#include "host/dos/DriveProgramFiles.h"
#include "host/dos/ParentRegisters.h"
#include "host/dos/ProcessHandles.h"
#include "host/dos/ProcessLoader.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/dos/RegisterBytes.h"
#include "host/loader/ExeLoader.h"
#include "host/loader/ProgramLoader.h"

namespace rts86::host {
namespace {

constexpr uint8_t LOAD_AND_RUN = 0x00;
constexpr uint8_t LOAD_OVERLAY = 0x03;
// The longest name the call reads; DOS's own limit on a path is shorter.
constexpr uint16_t MAX_PATH_BYTES = 128;
constexpr uint16_t FCB_COPY_BYTES = 16;
constexpr uint8_t TERMINATE_VECTOR = 0x22;

// The parameter block at ES:BX.
namespace exec_block {
constexpr uint16_t ENVIRONMENT = 0x00;
constexpr uint16_t TAIL = 0x02;
constexpr uint16_t FCB1 = 0x06;
constexpr uint16_t FCB2 = 0x0A;
}  // namespace exec_block
namespace overlay_block {
constexpr uint16_t LOAD_SEGMENT = 0x00;
constexpr uint16_t RELOCATION = 0x02;
}  // namespace overlay_block

struct FarPointer {
  uint16_t segment;
  uint16_t offset;
};

FarPointer readFar(const AddressSpace& memory, uint16_t segment, uint16_t offset) {
  return FarPointer{memory.read16(segment, static_cast<uint16_t>(offset + 2)),
                    memory.read16(segment, offset)};
}

std::variant<std::string, DosError> readPath(const AddressSpace& memory, uint16_t segment,
                                             uint16_t offset) {
  std::string path;
  for (uint16_t i = 0; i < MAX_PATH_BYTES; ++i) {
    const uint8_t c = memory.read8(segment, static_cast<uint16_t>(offset + i));
    if (c == 0) {
      if (path.empty()) return DosError::fileNotFound;
      return path;
    }
    path += static_cast<char>(c);
  }
  return DosError::pathNotFound;
}

ProgramFileBytes readFile(Kernel& kernel, const Registers& regs) {
  const auto path = readPath(kernel.memory(), regs.ds(), regs.dx());
  if (const auto* error = std::get_if<DosError>(&path)) return *error;
  const std::string& name = std::get<std::string>(path);
  if (ProgramFileSource* files = kernel.processes().files) return files->readProgramFile(name);
  return DriveProgramFiles(kernel).readProgramFile(name);
}

// The strings of the environment at `segment`, up to the empty one that ends them.
std::variant<std::string, DosError> environmentAt(const AddressSpace& memory, uint16_t segment) {
  std::string strings;
  if (segment == 0) return strings;
  for (uint32_t i = 0; i + 1 < MAX_ENVIRONMENT_BYTES; ++i) {
    const auto c = static_cast<char>(memory.read8(segment, static_cast<uint16_t>(i)));
    if (c == '\0' && (i == 0 || strings.back() == '\0')) return strings;
    strings += c;
  }
  return DosError::badEnvironment;
}

std::string tailAt(const AddressSpace& memory, FarPointer tail) {
  const size_t length = std::min<size_t>(memory.read8(tail.segment, tail.offset), psp::MAX_TAIL);
  std::string text;
  for (uint16_t i = 1; i <= length; ++i) {
    text += static_cast<char>(memory.read8(tail.segment, static_cast<uint16_t>(tail.offset + i)));
  }
  return text;
}

void copyFcb(AddressSpace& memory, FarPointer from, uint16_t psp, uint16_t field) {
  for (uint16_t i = 0; i < FCB_COPY_BYTES; ++i) {
    memory.write8(psp, static_cast<uint16_t>(field + i),
                  memory.read8(from.segment, static_cast<uint16_t>(from.offset + i)));
  }
}

DosOutcome loadAndRun(Kernel& kernel, Registers& regs) {
  AddressSpace& memory = kernel.memory();
  const ProgramFileBytes file = readFile(kernel, regs);
  if (const auto* error = std::get_if<DosError>(&file)) {
    fail(regs, *error);
    return DosOutcome::resume;
  }
  const FoundProgramFile& found = std::get<FoundProgramFile>(file);
  const ParsedProgram parsed = parseProgram(found.bytes, found.fullPath);
  if (std::holds_alternative<LoadError>(parsed)) {
    fail(regs, DosError::badFormat);
    return DosOutcome::resume;
  }
  const uint16_t parent = kernel.currentProcess();
  const uint16_t block = regs.es();
  const uint16_t at = regs.bx();
  uint16_t environment = memory.read16(block, at + exec_block::ENVIRONMENT);
  if (environment == 0 && parent != 0) environment = memory.read16(parent, psp::ENVIRONMENT);
  const auto variables = environmentAt(memory, environment);
  if (const auto* error = std::get_if<DosError>(&variables)) {
    fail(regs, *error);
    return DosOutcome::resume;
  }
  const std::string tail =
      tailAt(memory, readFar(memory, block, static_cast<uint16_t>(at + exec_block::TAIL)));

  Registers child;
  const CreatedProcess created = loadProcess(
      kernel, child, std::get<ProgramImage>(parsed),
      ProcessSetup{found.fullPath, std::get<std::string>(variables), 0, 0, tail, parent});
  if (const auto* failure = std::get_if<ProcessFailure>(&created)) {
    fail(regs, failure->error);
    return DosOutcome::resume;
  }
  const uint16_t psp = std::get<NewProcess>(created).psp;
  if (parent != 0) inheritHandles(kernel, parent, psp);
  copyFcb(memory, readFar(memory, block, static_cast<uint16_t>(at + exec_block::FCB1)), psp,
          psp::FCB1);
  copyFcb(memory, readFar(memory, block, static_cast<uint16_t>(at + exec_block::FCB2)), psp,
          psp::FCB2);
  child.ax() = fcbDriveStatus(kernel, psp);

  // The child ends through vector 22h, which its prefix sets back to the parent's return.
  succeed(regs);
  if (parent != 0) saveParentRegisters(memory, parent, regs);
  memory.write16(psp, psp::TERMINATE_VECTOR, regs.ip);
  memory.write16(psp, psp::TERMINATE_VECTOR + 2, regs.cs());
  memory.write16(0, TERMINATE_VECTOR * 4, regs.ip);
  memory.write16(0, TERMINATE_VECTOR * 4 + 2, regs.cs());
  kernel.beginChild(psp);
  regs = child;
  return DosOutcome::resume;
}

DosOutcome loadOverlay(Kernel& kernel, Registers& regs) {
  AddressSpace& memory = kernel.memory();
  const ProgramFileBytes file = readFile(kernel, regs);
  if (const auto* error = std::get_if<DosError>(&file)) {
    fail(regs, *error);
    return DosOutcome::resume;
  }
  const std::vector<uint8_t>& bytes = std::get<FoundProgramFile>(file).bytes;
  const uint16_t load = memory.read16(regs.es(), regs.bx() + overlay_block::LOAD_SEGMENT);
  const uint16_t relocation = memory.read16(regs.es(), regs.bx() + overlay_block::RELOCATION);
  // An .EXE gives its load module, relocated; any other file is laid as it is.
  ProgramImage image;
  image.module = bytes;
  if (hasMzSignature(bytes)) {
    ParsedProgram parsed = parseExeProgram(bytes);
    if (std::holds_alternative<LoadError>(parsed)) {
      fail(regs, DosError::badFormat);
      return DosOutcome::resume;
    }
    image = std::move(std::get<ProgramImage>(parsed));
  }
  if (AddressSpace::linear(load, 0) + image.module.size() > AddressSpace::kSize) {
    fail(regs, DosError::insufficientMemory);
    return DosOutcome::resume;
  }
  placeLoadModule(image, memory, load, relocation);
  succeed(regs);
  return DosOutcome::resume;
}

}  // namespace

DosOutcome execProgram(Kernel& kernel, Registers& regs) {
  switch (al(regs)) {
    case LOAD_AND_RUN:
      return loadAndRun(kernel, regs);
    case LOAD_OVERLAY:
      return loadOverlay(kernel, regs);
    default:
      fail(regs, DosError::invalidFunction);
      return DosOutcome::resume;
  }
}

}  // namespace rts86::host
