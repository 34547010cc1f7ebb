#include "cli/ExitStatus.h"

namespace rts86::cli {

ExitReport reportOf(const host::RunOutcome& outcome, const std::string& program) {
  using host::RunEnd;
  switch (outcome.end) {
    case RunEnd::exited:
    case RunEnd::keptResident:
      return ExitReport{outcome.code, true, std::nullopt};
    case RunEnd::ctrlBreak:
      return ExitReport{exit_status::STOPPED, true, std::nullopt};
    case RunEnd::divideOverflow:
      return ExitReport{exit_status::DIVIDE_OVERFLOW, true, std::nullopt};
    case RunEnd::inputUsedUp:
      return ExitReport{exit_status::INPUT_USED_UP, false,
                        program + ": waited for a key, and the console's input is used up"};
    case RunEnd::errorStopUnanswered:
      return ExitReport{exit_status::RUNTIME_ERROR, false, program + ": " + outcome.message};
    case RunEnd::fault:
      return ExitReport{exit_status::EMULATION_FAULT, false,
                        program + ": emulation fault: " + outcome.message};
    case RunEnd::instructionLimit:
      return ExitReport{exit_status::INSTRUCTION_LIMIT, false, program + ": " + outcome.message};
    case RunEnd::stopRequested:
      return ExitReport{exit_status::STOPPED, false, program + ": stopped from the terminal"};
    case RunEnd::memoryDestroyed:
      return ExitReport{exit_status::EMULATION_FAULT, false, program + ": " + outcome.message};
    case RunEnd::outputFailed:
      return ExitReport{exit_status::USAGE, false, program + ": " + outcome.message};
    case RunEnd::loadFailed:
      break;
  }
  return ExitReport{exit_status::UNREADABLE, false, program + ": " + outcome.message};
}

}  // namespace rts86::cli
