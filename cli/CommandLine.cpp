#include "cli/CommandLine.h"

#include <charconv>

namespace rts86::cli {
namespace {

constexpr std::string_view THEN = "--then";

std::optional<uint64_t> parseCount(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

// Splits "--name=value"; value is nullopt without "=".
std::pair<std::string_view, std::optional<std::string_view>> splitOption(std::string_view arg) {
  const size_t equals = arg.find('=');
  if (equals == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

constexpr std::string_view READ_ONLY_SUFFIX = ":ro";

std::optional<CommandLine::DriveMapping> parseDrive(std::string_view text) {
  if (text.size() < 3 || text[1] != '=') return std::nullopt;
  const char letter = text[0];
  CommandLine::DriveMapping mapping;
  if (letter >= 'a' && letter <= 'z') {
    mapping.letter = static_cast<char>(letter - 'a' + 'A');
  } else if (letter >= 'A' && letter <= 'Z') {
    mapping.letter = letter;
  } else {
    return std::nullopt;
  }
  std::string_view folder = text.substr(2);
  if (folder == READ_ONLY_SUFFIX) return std::nullopt;  // no folder before the flag
  if (folder.size() > READ_ONLY_SUFFIX.size() &&
      folder.substr(folder.size() - READ_ONLY_SUFFIX.size()) == READ_ONLY_SUFFIX) {
    mapping.readOnly = true;
    folder.remove_suffix(READ_ONLY_SUFFIX.size());
  }
  if (folder.empty()) return std::nullopt;
  mapping.folder = std::string(folder);
  return mapping;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  size_t i = 0;
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };

  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == THEN) return fail("--then needs a program before it");
    const auto [name, inlineValue] = splitOption(arg);
    if (name == "--help" || name == "--version") {
      if (inlineValue) return fail("option " + std::string(name) + " takes no value");
      line.action = name == "--help" ? CommandLine::Action::help : CommandLine::Action::version;
      return parsed;
    }
    if (name == "--run") {
      if (inlineValue) return fail("option --run takes no value");
      line.startInRunMode = true;
      continue;
    }
    if (name != "--keys" && name != "--max-instructions" && name != "--source" &&
        name != "--drive" && name != "--env" && name != "--clock") {
      return fail("unknown option " + std::string(name));
    }
    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return fail("option " + std::string(name) + " needs a value");
    }
    if (name == "--keys") {
      line.keys = std::string(value);
    } else if (name == "--clock") {
      if (value != "host" && value != "fixed") {
        return fail("--clock needs 'host' or 'fixed', not '" + std::string(value) + "'");
      }
      line.fixedClock = value == "fixed";
    } else if (name == "--env") {
      line.env.emplace_back(value);
    } else if (name == "--source") {
      line.sourceFile = std::string(value);
    } else if (name == "--drive") {
      const auto mapping = parseDrive(value);
      if (!mapping) {
        return fail("--drive needs LETTER=DIR or LETTER=DIR:ro, not '" + std::string(value) + "'");
      }
      line.drives.push_back(*mapping);
    } else if (const auto count = parseCount(value)) {
      line.maxInstructions = count;
    } else {
      return fail("--max-instructions needs a positive whole number, not '" + std::string(value) +
                  "'");
    }
  }

  if (i >= args.size()) return fail("no program given");
  while (i < args.size()) {
    ProgramRequest request{std::string(args[i++]), {}};
    while (i < args.size() && args[i] != THEN) request.args.emplace_back(args[i++]);
    line.programs.push_back(std::move(request));
    if (i < args.size()) {
      ++i;  // --then
      if (i >= args.size() || args[i] == THEN) return fail("--then needs a program after it");
    }
  }
  return parsed;
}

}  // namespace rts86::cli
