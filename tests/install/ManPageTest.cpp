// The manual page and the bash completion cannot drift from the command: every option
// and exit status that `rts86 --help` names is in the manual page, the page names no
// option that --help does not, and the completion offers every option.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string commandOutput(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool isDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The option name that starts `text` ("--name", up to a blank or a comma), or "".
std::string optionAt(const std::string& text) {
  if (text.rfind("--", 0) != 0) return "";
  return text.substr(0, text.find_first_of(" ,\\"));
}

// The lines of a section of --help: from its heading to the next blank line.
std::string helpSection(const std::string& help, const std::string& heading) {
  const size_t start = help.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const size_t end = help.find("\n\n", start + 1);
  return help.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The options that the lines of the Options section start with ("  --a, --b  text").
std::set<std::string> helpOptions() {
  std::set<std::string> options;
  for (const std::string& line :
       linesOf(helpSection(commandOutput(RTS86_COMMAND " --help"), "Options:"))) {
    if (line.rfind("  --", 0) != 0) continue;
    const std::string names = line.substr(2, line.find("  ", 2) - 2);
    for (size_t at = 0; at != std::string::npos; at = names.find(", --", at)) {
      if (at > 0) at += 2;
      options.insert(optionAt(names.substr(at)));
    }
  }
  return options;
}

std::string manPage() {
  std::string page = readFile(MAN_PAGE);
  std::string plain;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page.compare(i, 2, "\\-") == 0) continue;  // \- is a hyphen
    plain += page[i];
  }
  return plain;
}

// The lines of the manual page's section, from ".SH HEADING" to the next ".SH".
std::vector<std::string> manSection(const std::string& heading) {
  std::vector<std::string> section;
  bool in = false;
  for (const std::string& line : linesOf(manPage())) {
    if (line.rfind(".SH ", 0) == 0) in = line == ".SH " + heading;
    if (in) section.push_back(line);
  }
  return section;
}

TEST(ManPage, NamesEveryOptionOfHelpAndNoOther) {
  const std::set<std::string> help = helpOptions();
  ASSERT_TRUE(help.contains("--keys")) << "no options found in --help";
  // An option of the page is what a .B, .BI or .BR line under OPTIONS starts with.
  std::set<std::string> documented;
  for (const std::string& line : manSection("OPTIONS")) {
    for (const char* macro : {".B ", ".BI ", ".BR "}) {
      if (line.rfind(macro, 0) != 0) continue;
      const std::string option = optionAt(line.substr(std::string(macro).size()));
      if (!option.empty()) documented.insert(option);
    }
  }
  EXPECT_EQ(documented, help);
}

TEST(ManPage, NamesEveryExitStatusOfHelp) {
  const std::string statuses = helpSection(commandOutput(RTS86_COMMAND " --help"), "Exit status:");
  std::set<std::string> help;
  for (const std::string& line : linesOf(statuses)) {
    if (line.size() > 7 && isDigits(line.substr(2, 3)) && line.compare(5, 2, "  ") == 0) {
      help.insert(line.substr(2, 3));
    }
  }
  ASSERT_TRUE(help.contains("125"));
  std::set<std::string> documented;
  for (const std::string& line : manSection("EXIT STATUS")) {
    if (line.rfind(".B ", 0) == 0 && isDigits(line.substr(3))) documented.insert(line.substr(3));
  }
  EXPECT_EQ(documented, help);
}

// What the completion offers for the words of a command line, the last being completed,
// with the rts86 under test first on the PATH (the completion asks it for its options).
std::string completions(const std::string& words) {
  const std::string command = RTS86_COMMAND;
  const std::string folder = command.substr(0, command.rfind('/'));
  return commandOutput("cd / && RTS86_FOLDER='" + folder +
                       "' COMPLETION='" COMPLETION
                       "' bash -c 'PATH=\"$RTS86_FOLDER:$PATH\"; source \"$COMPLETION\"; "
                       "COMP_WORDS=(" +
                       words +
                       "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _rts86; "
                       "printf \"%s\\n\" \"${COMPREPLY[@]}\"'");
}

TEST(BashCompletion, OffersEveryOptionOfHelpBeforeTheProgram) {
  const std::string offered = completions("rts86 --run --");
  for (const std::string& option : helpOptions()) {
    EXPECT_NE(offered.find(option + "\n"), std::string::npos) << option << " in:\n" << offered;
  }
  EXPECT_EQ(completions("rts86 --run err"), "error-demo\n");
  // After the program only --then; after a value-taking option, no option.
  EXPECT_EQ(completions("rts86 demo --"), "--then\n");
  EXPECT_EQ(completions("rts86 --keys --"), "\n");
}

}  // namespace
