#pragma once
// The console of a run: makeConsole builds it from the command's options.

#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>

#include "host/console/ConsoleDevice.h"
#include "host/console/KeyNotation.h"

namespace rts86::host {

struct ConsoleOptions {
  // The keys of --keys, parsed by parseKeyScript; nullopt: no --keys was given.
  std::optional<KeyScript> keys;
  // Whether the console may use inputFd. A terminal there is put in raw mode for the
  // console's lifetime and read live, after the script if there is one; a pipe or a file
  // is read as typed keys when there is no script. false: the script is the only input
  // and inputFd is left alone.
  bool useTerminal = true;
  // Whether a pipe or file at inputFd is read as typed keys. false: it is left to the
  // kernel, which reads it as the program's redirected standard input.
  bool readsRedirectedInput = true;
  int inputFd = STDIN_FILENO;
  // The program's output; on a terminal bytes 80h-FFh show as code page 437.
  int outputFd = STDOUT_FILENO;
};

// The console of one run. Its readKey returns nullopt when the input is over (the script
// is used up and no terminal follows, a pipe ended, the terminal hung up) and once the
// user asked to stop (stopRequested). The terminal's mode is restored when it is
// destroyed; destroy it before printing the run's outcome.
std::unique_ptr<ConsoleDevice> makeConsole(const ConsoleOptions& options);

// The keys of the terminal, for --help.
extern const std::string_view TERMINAL_KEYS_HELP;

}  // namespace rts86::host
