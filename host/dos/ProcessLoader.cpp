#include "host/dos/ProcessLoader.h"

#include "host/dos/FcbName.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/dos/RegisterBytes.h"
#include "host/loader/ProgramLoader.h"

namespace rts86::host {
namespace {

constexpr uint16_t OWNER_BEING_LOADED = 0x0008;
constexpr uint16_t INITIAL_FLAGS = 0x0202;  // IF set

uint16_t fcbDrive(Kernel& kernel, uint16_t psp, uint16_t fcb) {
  const uint8_t drive = kernel.memory().read8(psp, fcb);
  return drive == 0 || driveExists(&kernel, drive) ? 0 : 0xFF;
}

}  // namespace

CreatedProcess createProcess(Kernel& kernel, const ProcessSetup& setup) {
  MemoryArena& arena = kernel.arena();
  AddressSpace& memory = kernel.memory();
  const std::vector<uint8_t> environment = environmentBlock(setup.variables, setup.programPath);
  if (environment.size() > MAX_ENVIRONMENT_BYTES) {
    return ProcessFailure{DosError::badEnvironment,
                          "environment too large (" + std::to_string(environment.size()) +
                              " bytes, at most " + std::to_string(MAX_ENVIRONMENT_BYTES) + ")"};
  }
  const auto environmentParagraphs = static_cast<uint16_t>((environment.size() + 15) / 16);
  const ArenaResult environmentBlock = arena.allocate(environmentParagraphs, OWNER_BEING_LOADED);
  const uint32_t available = environmentBlock.ok() ? arena.largestFree() : 0;
  const uint32_t blockParagraphs =
      programBlockParagraphs(setup.minParagraphs, setup.maxParagraphs, available);
  if (blockParagraphs == 0) {
    if (environmentBlock.ok()) (void)arena.release(environmentBlock.segment);
    return ProcessFailure{DosError::insufficientMemory,
                          "not enough memory (it needs " +
                              std::to_string(PREFIX_PARAGRAPHS + setup.minParagraphs) +
                              " paragraphs, " + std::to_string(available) + " are free)"};
  }
  const ArenaResult block =
      arena.allocate(static_cast<uint16_t>(blockParagraphs), OWNER_BEING_LOADED);
  const uint16_t psp = block.segment;
  (void)arena.setOwner(psp, psp);
  (void)arena.setOwner(environmentBlock.segment, psp);
  for (size_t i = 0; i < environment.size(); ++i) {
    memory.write8(environmentBlock.segment, static_cast<uint16_t>(i), environment[i]);
  }
  layProgramSegmentPrefix(
      memory, psp,
      PrefixContents{static_cast<uint16_t>(psp + blockParagraphs),
                     setup.parent == 0 ? psp : setup.parent, environmentBlock.segment, setup.tail});
  return NewProcess{psp, blockParagraphs};
}

CreatedProcess loadProcess(Kernel& kernel, Registers& regs, const ProgramImage& image,
                           const ProcessSetup& setup) {
  ProcessSetup sized = setup;
  sized.minParagraphs = image.minParagraphs;
  sized.maxParagraphs = image.maxParagraphs;
  CreatedProcess created = createProcess(kernel, sized);
  const auto* process = std::get_if<NewProcess>(&created);
  if (process == nullptr) return created;
  const EntryState entry =
      placeProgram(image, kernel.memory(), process->psp, process->blockParagraphs);
  regs.word.fill(0);
  regs.es() = process->psp;
  regs.ds() = process->psp;
  regs.cs() = entry.cs;
  regs.ip = entry.ip;
  regs.ss() = entry.ss;
  regs.sp() = entry.sp;
  regs.flags = INITIAL_FLAGS;
  return created;
}

uint16_t fillPrefixFcbs(Kernel& kernel, uint16_t psp) {
  AddressSpace& memory = kernel.memory();
  const FcbParse first = parseFcbName(memory, psp, psp::TAIL, psp, psp::FCB1,
                                      parse_flags::SKIP_SEPARATORS, driveExists, &kernel);
  const FcbParse second = parseFcbName(memory, psp, first.next, psp, psp::FCB2,
                                       parse_flags::SKIP_SEPARATORS, driveExists, &kernel);
  const auto invalid = [](const FcbParse& parse) -> uint8_t {
    return parse.status == parse_status::INVALID_DRIVE ? 0xFF : 0;
  };
  return makeWord(invalid(second), invalid(first));
}

uint16_t fcbDriveStatus(Kernel& kernel, uint16_t psp) {
  return makeWord(static_cast<uint8_t>(fcbDrive(kernel, psp, psp::FCB2)),
                  static_cast<uint8_t>(fcbDrive(kernel, psp, psp::FCB1)));
}

}  // namespace rts86::host
