#include "host/Machine.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "debugger/DebugState.h"
#include "host/ResidentEntries.h"
#include "host/dos/KernelEntries.h"
#include "host/dos/ProcessLoader.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/loader/ProgramLoader.h"
#include "resident/ResidentImage.h"
#include "resident/ResidentLayout.h"
#include "resident/ServiceId.h"

namespace rts86::host {
namespace {

// The CPU runs in slices, each followed by a look up from the program. An instruction
// is bounded work (a repeated string instruction counts each repetition, a console text
// ends its slice early: see PacedConsole), so a slice lasts well under a millisecond.
constexpr uint64_t SLICE_INSTRUCTIONS = 1u << 14;
// How often the output the program has written is shown.
constexpr std::chrono::milliseconds FLUSH_INTERVAL{10};
constexpr uint16_t INITIAL_FLAGS = 0x0202;  // IF set
// The module's program file asks for all the memory there is.
constexpr uint32_t RESIDENT_MAX_PARAGRAPHS = 0xFFFF;
constexpr std::string_view RESIDENT_PROGRAM_PATH = "C:\\RESIDENT.EXE";
constexpr std::array<uint8_t, 2> RESIDENT_VECTORS{SERVICE_VECTOR, STATEMENT_VECTOR};

}  // namespace

Machine::Machine(ConsoleDevice& console, std::ostream& diagnostics, PcOptions pc)
    : console_(console),
      cpu_(memory_),
      pc_(memory_, console, diagnostics, cpu_, pc),
      pacedConsole_(pc_.console(), cpu_),
      kernel_(memory_, pacedConsole_, pc_.diagnostics()),
      moduleDos_(kernel_),
      debuggerWatch_(moduleDos_, memory_, pc_.console(), pc_.diagnostics()),
      diagnostics_(pc_.diagnostics()) {
  installKernel(kernel_, cpu_);
  kernel_.setWorkMeter(&pacedConsole_);
  pc_.install(cpu_, kernel_);
}

void Machine::startAt(uint16_t psp, uint16_t cs, uint16_t ip, uint16_t ss, uint16_t sp) {
  Registers& regs = cpu_.regs();
  regs.word.fill(0);
  regs.es() = psp;
  regs.ds() = psp;
  regs.cs() = cs;
  regs.ip = ip;
  regs.ss() = ss;
  regs.sp() = sp;
  regs.flags = INITIAL_FLAGS;
  kernel_.clearFault();
  kernel_.beginProcess(psp);
}

std::optional<std::string> Machine::installResident() {
  const std::string variables = environmentStrings(kernel_.processes().variables);
  const CreatedProcess created = createProcess(
      kernel_, ProcessSetup{RESIDENT_PROGRAM_PATH, variables, layout::IMAGE_PARAGRAPHS,
                            RESIDENT_MAX_PARAGRAPHS, "", 0});
  if (const auto* failure = std::get_if<ProcessFailure>(&created)) {
    return "the resident module cannot be loaded: " + failure->message;
  }
  const uint16_t psp = std::get<NewProcess>(created).psp;
  loadResidentImage(memory_, psp);
  const uint16_t code = residentCodeSegment(psp);
  const ResidentStartup startup{&memory_, &moduleDos_, psp};
  attachStartupEntry(cpu_, startup, code);
  startAt(psp, code, layout::STARTUP_JUMP, residentDataSegment(psp), layout::STARTUP_STACK_TOP);
  const RunOutcome outcome = runUntilEnd();
  detachStartupEntry(cpu_, code);
  if (outcome.end != RunEnd::keptResident) {
    return "the resident module was not installed (it ended with status " +
           std::to_string(outcome.code) + ")";
  }
  const InstalledResident& installed =
      residents_.emplace_back(InstalledResident{Resident{memory_, debuggerWatch_, code}, psp});
  attachResidentEntries(cpu_, installed.resident);
  kernel_.arena().protectOwner(psp);  // the module cannot be removed
  keptVectors_ = residentVectors();
  return std::nullopt;
}

RunOutcome Machine::run(const ProgramFile& program, const std::vector<std::string>& args) {
  const std::string tail = commandTail(args);
  if (tail.size() > psp::MAX_TAIL) {
    return RunOutcome{RunEnd::loadFailed, 0,
                      "command tail too long (" + std::to_string(tail.size()) +
                          " characters, at most " + std::to_string(psp::MAX_TAIL) + ")"};
  }
  const ParsedProgram parsed = parseProgram(std::span<const uint8_t>(program.bytes), program.name);
  if (const auto* failure = std::get_if<LoadError>(&parsed)) {
    return RunOutcome{RunEnd::loadFailed, 0, failure->reason};
  }
  if (const auto mcb = kernel_.arena().damagedMcb()) {
    char where[8];
    std::snprintf(where, sizeof where, "%04Xh", static_cast<unsigned>(*mcb));
    return RunOutcome{RunEnd::memoryDestroyed, 0,
                      std::string("the memory chain is destroyed (the control block at ") + where +
                          " is bad), so no program can be loaded"};
  }
  const std::string path =
      kernel_.drives().dosPathOfHostFile(program.name).value_or(dosProgramPath(program.name));
  const std::string variables = environmentStrings(kernel_.processes().variables);
  const CreatedProcess created = loadProcess(kernel_, cpu_.regs(), std::get<ProgramImage>(parsed),
                                             ProcessSetup{path, variables, 0, 0, tail, 0});
  if (const auto* failure = std::get_if<ProcessFailure>(&created)) {
    return RunOutcome{RunEnd::loadFailed, 0, failure->message};
  }
  const uint16_t psp = std::get<NewProcess>(created).psp;
  cpu_.regs().ax() = fillPrefixFcbs(kernel_, psp);
  kernel_.clearFault();
  kernel_.beginProcess(psp);
  debuggerWatch_.beginProgram(program.name);
  if (startInRunMode_) {
    // One above the blank's countdown: the first statement counts as the stop it skips.
    for (const InstalledResident& installed : residents_) {
      DebugState{installed.resident}.setCountdown(POLL_INTERVAL + 1);
    }
  }
  const RunOutcome outcome = runUntilEnd();
  if (outcome.end == RunEnd::keptResident) {
    keptVectors_ = residentVectors();
  } else {
    restoreResidentVectors(program.name);
  }
  return outcome;
}

std::array<uint32_t, 2> Machine::residentVectors() const {
  std::array<uint32_t, 2> vectors{};
  for (size_t i = 0; i < vectors.size(); ++i) {
    const auto at = static_cast<uint16_t>(RESIDENT_VECTORS[i] * 4);
    vectors[i] =
        uint32_t{memory_.read16(0, static_cast<uint16_t>(at + 2))} << 16 | memory_.read16(0, at);
  }
  return vectors;
}

void Machine::restoreResidentVectors(const std::string& programName) {
  if (residents_.empty()) return;
  const std::array<uint32_t, 2> now = residentVectors();
  std::string left;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == keptVectors_[i]) continue;
    char line[40];
    std::snprintf(line, sizeof line, "%svector %02Xh at %04X:%04X", left.empty() ? "" : ", ",
                  RESIDENT_VECTORS[i], static_cast<unsigned>(now[i] >> 16),
                  static_cast<unsigned>(now[i] & 0xFFFF));
    left += line;
    const auto at = static_cast<uint16_t>(RESIDENT_VECTORS[i] * 4);
    memory_.write16(0, at, static_cast<uint16_t>(keptVectors_[i]));
    memory_.write16(0, static_cast<uint16_t>(at + 2), static_cast<uint16_t>(keptVectors_[i] >> 16));
  }
  if (left.empty()) return;
  console_.flush();
  diagnostics_ << "rts86: " << programName << " left " << left
               << "; they point at the resident again\n"
               << std::flush;
}

RunOutcome Machine::endOf(const ProgramEnd& end) const {
  switch (end.cause) {
    case EndCause::exit:
      return RunOutcome{RunEnd::exited, end.code, {}};
    case EndCause::keptResident:
      return RunOutcome{RunEnd::keptResident, end.code, {}};
    case EndCause::ctrlBreak:
      return RunOutcome{RunEnd::ctrlBreak, 0, {}};
    case EndCause::divideOverflow:
      return RunOutcome{RunEnd::divideOverflow, 0, {}};
    case EndCause::inputUsedUp:
    case EndCause::abandoned:
      break;
  }
  // The console's input also ends when the user asks, at the terminal, to stop.
  if (console_.stopRequested())
    return RunOutcome{RunEnd::stopRequested, 0, "stopped from the terminal"};
  if (const auto& stop = debuggerWatch_.unansweredErrorStop()) {
    return RunOutcome{RunEnd::errorStopUnanswered, 0, *stop + ", and no key to answer its stop"};
  }
  return RunOutcome{RunEnd::inputUsedUp, 0, "the console's input was used up"};
}

RunOutcome Machine::runUntilEnd() {
  RunOutcome outcome = runUntilStop();
  // A program the run stopped under gives its memory back, so that the machine can go on.
  if (kernel_.currentProcess() != 0) kernel_.endProcess(EndCause::abandoned, 0);
  return outcome;
}

RunOutcome Machine::runUntilStop() {
  for (;;) {
    const uint64_t used = cpu_.instructionCount();
    if (used >= instructionLimit_) {
      console_.flush();
      return RunOutcome{RunEnd::instructionLimit, 0,
                        "instruction limit reached at " +
                            cpu_.describeLocation(cpu_.regs().cs(), cpu_.regs().ip)};
    }
    pacedConsole_.beginSlice();
    const RunResult slice = cpu_.run(
        std::min({SLICE_INSTRUCTIONS, instructionLimit_ - used, pc_.instructionsUntilDue()}));
    if (auto outcome = lookUp(slice)) return std::move(*outcome);
    pc_.housekeep(cpu_);
  }
}

std::optional<RunOutcome> Machine::lookUp(const RunResult& slice) {
  const auto& end = kernel_.programEnd();
  if (!end) {  // an end flushed it
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextFlush_) {
      console_.flush();
      nextFlush_ = now + FLUSH_INTERVAL;
    }
  }
  // Output that could not be written fails the run, however the program ended.
  if (const auto error = console_.outputError()) {
    return RunOutcome{RunEnd::outputFailed, 0, "cannot write the output (" + *error + ")"};
  }
  if (end) return endOf(*end);
  if (const auto& fault = kernel_.fault()) return RunOutcome{RunEnd::fault, 0, *fault};
  if (slice.reason == StopReason::Halted && !pc_.waitForInterrupt(cpu_)) {
    return RunOutcome{
        RunEnd::fault, 0,
        "HLT with no interrupt to end it at " + cpu_.describeLocation(slice.cs, slice.ip)};
  }
  // A child that ended hands the CPU back to its parent (4Bh).
  if (slice.reason == StopReason::StoppedByHost && kernel_.resumeParent(cpu_.regs())) {
    return std::nullopt;
  }
  // A slice that ended early with none of the above was ended for this look.
  if (console_.stopRequested()) {
    return RunOutcome{RunEnd::stopRequested, 0, "stopped from the terminal"};
  }
  return std::nullopt;
}

}  // namespace rts86::host
