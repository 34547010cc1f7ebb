// The kit stops the assembly of a program that breaks what the debugger relies on, and
// its message names the mistake: each case is a small program with one mistake.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Assembly {
  int status;
  std::string messages;
};

// Assembles `body` between a program's start and its end in a scratch folder.
Assembly assemble(const std::string& kind, const std::string& body) {
  char pattern[] = "/tmp/rts86-kit-test-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  std::ofstream(folder + "/p.asm") << "%include \"rts86.inc\"\n"
                                   << kind << "\n"
                                   << body << "\n        program_end\n";
  const std::string command = std::string(NASM) + " -f bin -w+error -I " KIT_FOLDER "/ -o '" +
                              folder + "/p.bin' '" + folder + "/p.asm' 2>&1";
  Assembly result{-1, ""};
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      result.messages.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::system(("rm -rf '" + folder + "'").c_str());
  return result;
}

const std::string MAIN_START = "        program MAIN, 1\n        begin\n          statement 2\n";
const std::string MAIN_END = "        endproc\n";

TEST(KitDiagnostics, ASoundProgramAssembles) {
  const Assembly result = assemble("        com_program", MAIN_START + MAIN_END);
  EXPECT_EQ(result.status, 0) << result.messages;
  EXPECT_EQ(result.messages, "");
}

TEST(KitDiagnostics, EachMistakeIsNamed) {
  struct Case {
    std::string what;
    std::string kind;
    std::string body;
    std::string message;  // a part of NASM's message
  };
  const Case cases[] = {
      {"a long procedure name", "        com_program",
       "        proc NINECHARS, 1\n        begin\n        endproc\n" + MAIN_START + MAIN_END,
       "proc NINECHARS: a procedure name has at most 8 characters"},
      {"a long variable name", "        com_program",
       "        proc ONE, 1\n          local COUNTERXX, 2, TYPE_INTEGER\n        begin\n"
       "        endproc\n" +
           MAIN_START + MAIN_END,
       "variable COUNTERXX in ONE: a variable name has at most 8 characters"},
      {"a non-local label", "        com_program",
       "        proc TWICE, 1\n        begin\nloop:\n          statement 2\n        endproc\n" +
           MAIN_START + MAIN_END,
       "loop.labels_inside_TWICE_must_be_local"},
      {"an undeclared segment", "        exe_program",
       "        in_segment CODE\n        program MAIN, 1\n"
       "          seg_var X, NODATA, 0, TYPE_INTEGER, 2\n        begin\n" +
           MAIN_END,
       "segment NODATA is not declared: in_segment NODATA must come before its first use"},
      {"the program's undeclared data segment", "        exe_program",
       "        in_segment CODE\n        program MAIN, 1, DATA\n        begin\n" + MAIN_END,
       "program MAIN: segment DATA is not declared"},
      {"no restore_anchor after a remainder", "        com_program",
       MAIN_START + "          svc_long_div\n          statement 3\n" + MAIN_END,
       "statement 3 in MAIN: BX still holds the result of svc_long_div: restore_anchor"},
      {"a service before a DOUBLE result is taken", "        com_program",
       MAIN_START + "          svc_double_add\n          svc_double_neg\n" + MAIN_END,
       "svc in MAIN: BX still holds the result of svc_double_add"},
      {"a call after a DOUBLE function's result", "        com_program",
       "        function HALF, 1, DOUBLE\n        begin\n        endproc\n" + MAIN_START +
           "          call_proc HALF\n          call_proc HALF\n" + MAIN_END,
       "call_proc HALF in MAIN: BX still holds the result of call_proc HALF"},
      {"a function of no type", "        com_program",
       "        function F, 1, STRING\n        begin\n        endproc\n" + MAIN_START + MAIN_END,
       "function F: the result is INTEGER, LONG, REAL or DOUBLE, not STRING"},
      {"a 386 conditional jump", "        com_program",
       MAIN_START + "          jl near .far\n.far:\n" + MAIN_END,
       "no instruction for this cpu level"},
      {"a 386 instruction", "        exe_program",
       "        in_segment CODE\n" + MAIN_START + "          movzx ax, bl\n" + MAIN_END,
       "no instruction for this cpu level"},
      {"the print routines inside a procedure", "        com_program",
       "        proc ONE, 1\n        begin\n        print_routines\n        endproc\n" +
           MAIN_START + MAIN_END,
       "print_routines inside procedure ONE: lay it between procedures"},
      {"a statement before begin", "        com_program",
       "        program MAIN, 1\n          statement 2\n        begin\n" + MAIN_END,
       "line 2: statements come after begin"},
  };
  for (const Case& c : cases) {
    const Assembly result = assemble(c.kind, c.body);
    EXPECT_NE(result.status, 0) << c.what;
    EXPECT_NE(result.messages.find(c.message), std::string::npos)
        << c.what << ": " << result.messages;
  }
}

// The label is named where the procedure's own labels come after it; the kit's anchor,
// laid after it, is not reported as lost.
TEST(KitDiagnostics, ANonLocalLabelIsNamedNotTheAnchor) {
  const Assembly result = assemble("        com_program",
                                   "        proc TWICE, 1\n          param N, 2, TYPE_INTEGER\n"
                                   "        begin\nloop:\n          mov ax, [bp+.N]\n"
                                   "          statement 2\n        endproc\n" +
                                       MAIN_START + "          call_proc TWICE\n" + MAIN_END);
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.messages.find("loop.labels_inside_TWICE_must_be_local"), std::string::npos)
      << result.messages;
  EXPECT_EQ(result.messages.find("anchor"), std::string::npos) << result.messages;
}

}  // namespace
