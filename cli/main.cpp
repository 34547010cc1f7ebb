// The rts86 command: installs the module on a fresh machine and runs the programs.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/DiagnosticStream.h"
#include "cli/EnvironmentOption.h"
#include "cli/ExitStatus.h"
#include "cli/ProgramArguments.h"
#include "cli/ProgramSource.h"
#include "cli/SourceLines.h"
#include "cli/Usage.h"
#include "host/Machine.h"
#include "host/console/Console.h"
#include "host/console/KeyNotation.h"

namespace rts86::cli {
namespace {

struct Failure {
  int status;
  std::string message;
};

int fail(const Failure& failure) {
  std::fprintf(stderr, "rts86: %s\n", failure.message.c_str());
  return failure.status;
}

// Writes `text` to stdout for --help or --version; a stdout that is full or closed is
// a failure of rts86 (125), as for a program's output.
int printText(const std::string& text, const char* what) {
  errno = 0;
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  return fail({exit_status::USAGE,
               std::string("cannot write the ") + what + " (" + std::strerror(error) + ")"});
}

struct Program {
  ProgramRequest request;
  host::ProgramFile file;
};

// C: is the current folder unless --drive says otherwise.
std::optional<std::string> mapDrives(host::Drives& drives,
                                     const std::vector<CommandLine::DriveMapping>& mappings) {
  if (const auto error = drives.map('C', ".", false)) return error;
  for (const CommandLine::DriveMapping& mapping : mappings) {
    if (const auto error = drives.map(mapping.letter, mapping.folder, mapping.readOnly)) {
      return "--drive " + std::string(1, mapping.letter) + "=" + mapping.folder + ": " + *error;
    }
  }
  return std::nullopt;
}

int runPrograms(const CommandLine& line) {
  host::ConsoleOptions consoleOptions;
  if (line.keys) {
    host::ParsedKeys keys = host::parseKeyScript(*line.keys);
    if (!keys.ok()) {
      return fail({exit_status::USAGE, keys.error->message});
    }
    consoleOptions.keys = std::move(keys.keys);
  }
  DosVariables variables = dosVariables(host::ProcessState{}.variables, line.env);
  if (variables.error) return fail({exit_status::USAGE, *variables.error});
  // Every program's arguments are checked, and every program file found, before
  // anything runs.
  std::vector<Program> programs;
  for (const ProgramRequest& request : line.programs) {
    DosArguments arguments = dosArguments(request);
    if (arguments.error) return fail({exit_status::USAGE, *arguments.error});
    programs.push_back({{request.program, std::move(arguments.args)}, {}});
  }
  for (Program& program : programs) {
    auto found = findProgram(program.request.program);
    if (auto* error = std::get_if<ProgramSourceError>(&found)) {
      return fail({error->status, error->message});
    }
    program.file = std::move(std::get<host::ProgramFile>(found));
  }

  std::vector<std::string> sourceLines;
  if (line.sourceFile) {
    auto read = readSourceLines(*line.sourceFile);
    if (auto* error = std::get_if<std::string>(&read)) return fail({exit_status::USAGE, *error});
    sourceLines = std::move(std::get<std::vector<std::string>>(read));
  }

  // A standard input that is not a terminal is the program's redirected input.
  const bool inputRedirected = ::isatty(STDIN_FILENO) != 1;
  consoleOptions.readsRedirectedInput = !inputRedirected;
  std::unique_ptr<host::ConsoleDevice> console = host::makeConsole(consoleOptions);
  ExitReport report;
  {
    DiagnosticStream diagnostics(::isatty(STDERR_FILENO) == 1);
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const host::PcOptions pc{line.fixedClock ? host::ClockKind::fixed : host::ClockKind::monotonic,
                             STDOUT_FILENO, terminal, terminal};
    host::Machine machine(*console, diagnostics, pc);
    machine.kernel().processes().variables = std::move(variables.variables);
    if (const auto error = mapDrives(machine.kernel().drives(), line.drives)) {
      console.reset();
      return fail({exit_status::USAGE, *error});
    }
    host::StandardStreams streams;
    if (inputRedirected) streams.inputFd = STDIN_FILENO;
    streams.outputIsFile = ::isatty(STDOUT_FILENO) != 1;
    streams.errorFd = STDERR_FILENO;
    streams.errorIsFile = ::isatty(STDERR_FILENO) != 1;
    machine.kernel().setStandardStreams(streams);
    if (const auto error = machine.installResident()) {
      console.reset();
      return fail({exit_status::USAGE, *error});
    }
    machine.setStartInRunMode(line.startInRunMode);
    machine.debuggerWatch().setSourceLines(std::move(sourceLines));
    if (line.maxInstructions) {
      // The limit counts the programs' instructions, not the installation's.
      const uint64_t spent = machine.cpu().instructionCount();
      const uint64_t most = std::numeric_limits<uint64_t>::max();
      machine.setInstructionLimit(
          *line.maxInstructions > most - spent ? most : spent + *line.maxInstructions);
    }
    for (const Program& program : programs) {
      report = reportOf(machine.run(program.file, program.request.args), program.request.program);
      if (!report.goOn) break;
    }
  }
  console.reset();  // the terminal is itself again before the message
  if (report.message) std::fprintf(stderr, "rts86: %s\n", report.message->c_str());
  return report.status;
}

int runCommand(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = parseCommandLine(args);
  if (parsed.error) {
    std::fprintf(stderr, "rts86: %s (rts86 --help tells more)\n", parsed.error->c_str());
    return exit_status::USAGE;
  }
  switch (parsed.line.action) {
    case CommandLine::Action::help:
      return printText(usageText(), "help text");
    case CommandLine::Action::version:
      return printText(std::string("rts86 ") + RTS86_VERSION + "\n", "version");
    case CommandLine::Action::run:
      break;
  }
  return runPrograms(parsed.line);
}

}  // namespace
}  // namespace rts86::cli

int main(int argc, char** argv) {
  try {
    return rts86::cli::runCommand(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rts86: internal fault: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "rts86: internal fault\n");
  }
  return rts86::cli::exit_status::EMULATION_FAULT;
}
