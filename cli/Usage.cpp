#include "cli/Usage.h"

#include "cli/ProgramSource.h"
#include "host/console/Console.h"
#include "host/console/KeyNotation.h"

namespace rts86::cli {

std::string usageText() {
  std::string text =
      "usage: rts86 [options] PROGRAM [ARGS...] [--then PROGRAM [ARGS...]]...\n"
      "       rts86 --help | --version\n"
      "\n"
      "Runs 16-bit DOS programs (.COM, or MZ .EXE) with the run-time support module\n"
      "installed, as at a DOS prompt: the module is installed first, then each\n"
      "PROGRAM runs in turn under that one copy, its ARGS as its command tail (at\n"
      "most 126 bytes; a UTF-8 character is the one code page 437 byte it is in DOS).\n"
      "A file with an MZ signature is an .EXE; a file named *.EXE must have one;\n"
      "anything else is a .COM.\n";
  const std::string builtIn = builtInProgramNames();
  if (!builtIn.empty()) {
    text += "Built-in programs, run by name (a name without '/' or '.'): " + builtIn + ".\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  --keys TEXT             type these keys (notation below)\n"
      "  --drive LETTER=DIR[:ro] make host folder DIR drive LETTER, read-only with\n"
      "                          :ro (repeatable); C: is the current folder unless\n"
      "                          mapped, and the current drive\n"
      "  --max-instructions N    stop after N instructions of the programs in all\n"
      "                          (exit status 129)\n"
      "  --env NAME=VALUE        add a variable to the programs' environment, or\n"
      "                          replace one (repeatable; NAME in capitals, as SET\n"
      "                          keeps it); DOS gives COMSPEC=C:\\COMMAND.COM and\n"
      "                          PATH=C:\\, and after them the program's own name\n"
      "  --run                   start every program running, as if the blank were\n"
      "                          pressed at its first statement: the debugger stops\n"
      "                          only for a key pressed while it runs, the break\n"
      "                          service or a run-time error\n"
      "  --source FILE           show the text of the source line from FILE after\n"
      "                          every location line of the debugger\n"
      "  --then PROGRAM [ARGS]   run another program after the one before it ends;\n"
      "                          it finds the module as the one before left it\n"
      "  --help, --version       print this text, or the version, and exit\n"
      "\n"
      "Files: DOS names are 8.3 and case-blind; a new file's host name is its DOS\n"
      "name in lower case; host names that are not 8.3 are invisible. No name leads\n"
      "out of its drive's folder, nor through a symbolic link that points out of it.\n"
      "CON, NUL, AUX, PRN and CLOCK$ are devices in every folder (AUX and PRN as\n"
      "NUL; COM1 to COM4 are AUX, LPT1 to LPT3 PRN). A stdin that is not a terminal\n"
      "is the program's redirected input, read as a file (--keys come first);\n"
      "handle 2 is stderr.\n"
      "\n"
      "Exit status:\n"
      "  the last program's return code (DOS function 4Ch, the module's exit service,\n"
      "  0 after INT 20h or INT 27h), or:\n"
      "  125  usage error, or another failure of rts86 itself (such as output that\n"
      "       cannot be written: a full disk, or a closed pipe with SIGPIPE ignored)\n"
      "  126  program file unreadable or malformed, or too big for the memory left\n"
      "  127  program file not found\n"
      "  128  emulation fault: an undefined opcode reaching the default INT 6\n"
      "       handler, HLT with no way out, or a fault of the host\n"
      "  129  instruction limit reached\n"
      "  130  stopped from the terminal, or ended by Ctrl-C\n"
      "  131  the program waited for a key and the console's input was used up\n"
      "  132  a run-time error stopped the program, and no key was left to answer\n"
      "       its stop (stderr names the error and where it stopped)\n"
      "  136  ended by the divide error (\"Divide overflow\"), as a host program\n"
      "       killed by SIGFPE\n"
      "After a failure of rts86 (125 to 129, 131, 132) or a stop from the terminal the\n"
      "programs that follow do not run; after any other end of a program they do.\n"
      "\n";
  text += host::KEYS_NOTATION_HELP;
  text += "\n";
  text += host::TERMINAL_KEYS_HELP;
  return text;
}

}  // namespace rts86::cli
